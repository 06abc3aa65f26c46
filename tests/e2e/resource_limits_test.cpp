// Started under tight resource limits: what the limits allow works, what
// they do not is said in one line, and the terminal is always handed back.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>

#include "tavelin_session.h"

namespace tavelin::e2e {
namespace {

// The program itself run by prlimit with `limit` (prlimit's own option).
PtyOptions under_limit(PtyOptions options, const std::string& limit) {
  options.args.insert(options.args.begin(), {limit, "--", options.program});
  options.program = "/usr/bin/prlimit";
  return options;
}

// A CPU limit's soft value has passed: SIGXCPU comes, the last warning
// before the kernel's kill at the hard value. Even ignored at start (as a
// caller may leave it), it ends the program by itself with the terminal
// given back, before that kill.
TEST(CpuLimit, SigxcpuEvenIgnoredAtStartHandsTheTerminalBack) {
  TempDir home;
  PtyOptions options = under_limit(program_in(installed_data(), home), "--cpu=1:4");
  options.ignored_signals = {SIGXCPU};
  TavelinSession tavelin(options);
  ASSERT_TRUE(tavelin.pass_title());
  // Work enough to spend a second of processor time: every resize repaints
  // the whole screen. (Typed keys would do too, but those typed after the
  // hand-back would be echoed after its last bytes.)
  const auto give_up = std::chrono::steady_clock::now() + 60s;
  std::optional<int> status;
  for (int i = 0; !(status = tavelin.await_exit(0ms)); ++i) {
    ASSERT_LT(std::chrono::steady_clock::now(), give_up) << "the program used no second";
    tavelin.resize(i % 2 == 0 ? 100 : 80, i % 2 == 0 ? 30 : 25);
    tavelin.pty().collect(1ms);
  }
  EXPECT_TRUE(ended_by_signal(status, SIGXCPU));
  tavelin.pty().settle();
  EXPECT_TRUE(terminal_given_back(tavelin.pty()));
}

}  // namespace
}  // namespace tavelin::e2e
