// Every way a running program is ended from outside, and Ctrl-C during the
// menu's clock: the program ends at once, without the closing screen, and
// gives the terminal back as it found it.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <ostream>
#include <string>

#include "tavelin_session.h"
#include "typed_keys.h"

namespace tavelin::e2e {
namespace {

struct Ending {
  const char* name;
  std::function<void(TavelinSession&)> end;
  int signo;
};

// The case's name, for the test's listing.
void PrintTo(const Ending& c, std::ostream* out) {
  *out << c.name;
}

std::function<void(TavelinSession&)> sending(int signo) {
  return [signo](TavelinSession& tavelin) { ::kill(tavelin.pty().pid(), signo); };
}

class EndedInTheMenu : public ::testing::TestWithParam<Ending> {};

TEST_P(EndedInTheMenu, EndsAtOnceAndGivesTheTerminalBack) {
  InstalledTavelin tavelin;
  ASSERT_TRUE(tavelin.pass_title());
  tavelin.type(keys::kDown);
  ASSERT_TRUE(tavelin.await_menu({1, 2}));
  GetParam().end(tavelin);
  EXPECT_TRUE(ended_by_signal(tavelin.await_exit(), GetParam().signo));
  EXPECT_TRUE(terminal_given_back(tavelin.pty()));
  // No shutdown ran: the menu is the last screen, the prompt's line below.
  EXPECT_TRUE(shows(tavelin.screen(), brand_menu_picture({1, 2}).scrolled_up(1)));
  EXPECT_TRUE(prompt_line_at(tavelin.screen(), kRows));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EndedInTheMenu,
    ::testing::Values(Ending{"Sigterm", sending(SIGTERM), SIGTERM},
                      Ending{"Sighup", sending(SIGHUP), SIGHUP},
                      Ending{"Sigint", sending(SIGINT), SIGINT},
                      Ending{"CtrlC", [](TavelinSession& tavelin) { tavelin.type(keys::kCtrlC); },
                             SIGINT}),
    [](const ::testing::TestParamInfo<Ending>& ending) { return ending.param.name; });

TEST(Ending, HangUpOfTheTerminalEndsTheProgram) {
  InstalledTavelin tavelin;
  ASSERT_TRUE(tavelin.pass_title());
  tavelin.pty().hang_up();
  EXPECT_TRUE(exited_with_zero(tavelin.await_exit()));
}

// A termination request while the title screen shows waits until the
// companion has given the terminal back; the menu never comes.
TEST(Ending, TerminationDuringTheTitleWaitsForTheCompanionRun) {
  const std::string before = directory_listing(installed_data());
  InstalledTavelin tavelin;
  const Picture title(installed_image("tav1.dat"));
  ASSERT_TRUE(tavelin.await_picture(title));
  ::kill(tavelin.pty().pid(), SIGTERM);
  ASSERT_TRUE(tavelin.await_idle());
  EXPECT_TRUE(tavelin.running()) << "ended while the companion ran";
  tavelin.type(keys::kSpace);
  EXPECT_TRUE(ended_by_signal(tavelin.await_exit(), SIGTERM));
  EXPECT_TRUE(terminal_given_back(tavelin.pty()));
  EXPECT_TRUE(shows(tavelin.screen(), title.scrolled_up(1)));
  EXPECT_TRUE(prompt_line_at(tavelin.screen(), kRows));
  EXPECT_EQ(directory_listing(installed_data()), before);
}

}  // namespace
}  // namespace tavelin::e2e
