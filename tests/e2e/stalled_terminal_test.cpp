// A terminal that stops reading (a stalled link, a reader that no longer
// reads) while the program has more to draw: an ending still ends the
// program at once (within a second), by its signal, with the terminal's
// modes given back.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ostream>

#include "tavelin_session.h"

namespace tavelin::e2e {
namespace {

struct Stalled {
  const char* name;
  int signo;
};

// The case's name, for the test's listing.
void PrintTo(const Stalled& c, std::ostream* out) {
  *out << c.name;
}

// Each resize makes the program repaint the whole screen; the terminal holds
// a few dozen such pictures before it is full.
constexpr int kMostResizes = 400;

// Reading nothing the program draws until its output is full and the
// program's next picture waits to be written.
::testing::AssertionResult stall(PtySession& pty) {
  if (pty.stall_output(kMostResizes)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the output is not full after " << kMostResizes << " resizes";
}

// How soon an ending hands back a terminal that reads nothing.
constexpr auto kHandBackWithin = std::chrono::seconds(1);

class EndedWhileTheTerminalIsStalled : public ::testing::TestWithParam<Stalled> {};

TEST_P(EndedWhileTheTerminalIsStalled, EndsAtOnceAndGivesTheModesBack) {
  InstalledTavelin tavelin;
  ASSERT_TRUE(tavelin.pass_title());
  ASSERT_TRUE(stall(tavelin.pty()));

  const auto sent = std::chrono::steady_clock::now();
  ::kill(tavelin.pty().pid(), GetParam().signo);
  const std::optional<int> status = tavelin.pty().await_exit_unread(kPatience);
  const auto took = std::chrono::steady_clock::now() - sent;
  RecordProperty("ending_ms",
                 static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(took).count()));

  EXPECT_TRUE(ended_by_signal(status, GetParam().signo)) << "while the terminal read nothing";
  // The way back waits 50 ms for the terminal to take its bytes; a second
  // allows for a loaded machine, and far less than a patience gone wrong.
  EXPECT_LE(took, kHandBackWithin);
  // The pictures nobody read were dropped, so the way back got through.
  tavelin.pty().settle();
  EXPECT_TRUE(terminal_given_back(tavelin.pty()));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedWhileTheTerminalIsStalled,
                         ::testing::Values(Stalled{"Sigterm", SIGTERM}, Stalled{"Sighup", SIGHUP},
                                           Stalled{"Sigint", SIGINT}, Stalled{"Sigquit", SIGQUIT},
                                           Stalled{"Sigusr1", SIGUSR1},
                                           Stalled{"CrashSigsegv", SIGSEGV}),
                         [](const ::testing::TestParamInfo<Stalled>& stalled) {
                           return stalled.param.name;
                         });

}  // namespace
}  // namespace tavelin::e2e
