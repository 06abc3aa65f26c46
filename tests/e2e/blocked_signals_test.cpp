// Started with the signals it handles blocked, as a service manager or a
// wrapper may start it: the program and its viewer still see a resize and
// still end on SIGTERM.
#include <gtest/gtest.h>

#include <csignal>

#include "tavelin_session.h"

namespace tavelin::e2e {
namespace {

// The 80×25 screen centred on a 100×30 terminal.
constexpr Position kCentred{11, 3};

PtyOptions with_signals_blocked(PtyOptions options) {
  options.blocked_signals = {SIGTERM, SIGHUP, SIGINT, SIGWINCH};
  return options;
}

TEST(BlockedSignals, TheProgramRepaintsOnAResizeAndEndsOnSigterm) {
  TempDir home;
  TavelinSession tavelin(with_signals_blocked(program_in(installed_data(), home)));
  ASSERT_TRUE(tavelin.pass_title());
  tavelin.resize(100, 30);
  ASSERT_TRUE(tavelin.await_menu({1, 1}, kCentred));
  ::kill(tavelin.pty().pid(), SIGTERM);
  EXPECT_TRUE(ended_by_signal(tavelin.await_exit(), SIGTERM));
  EXPECT_TRUE(terminal_given_back(tavelin.pty()));
}

// The viewer run on its own, as nothing but its own start unblocks them.
TEST(BlockedSignals, TheViewerRepaintsOnAResizeAndEndsOnSigterm) {
  TempDir home;
  PtyOptions options = program_in(installed_data(), home);
  options.program = installed_companion("tav2.dat");
  options.args = {installed_companion("tav1.dat")};
  TavelinSession viewer(with_signals_blocked(options));
  const Picture title(installed_image("tav1.dat"));
  ASSERT_TRUE(viewer.await_picture(title));
  viewer.resize(100, 30);
  ASSERT_TRUE(viewer.await_picture(title, kCentred));
  ::kill(viewer.pty().pid(), SIGTERM);
  EXPECT_TRUE(ended_by_signal(viewer.await_exit(), SIGTERM));
  EXPECT_TRUE(terminal_given_back(viewer.pty()));
}

}  // namespace
}  // namespace tavelin::e2e
