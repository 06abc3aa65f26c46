// What the program says when it cannot run, as the user sees it: what the
// user typed comes back harmless, and a missing terminal is named as such.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavelin_session.h"

namespace tavelin::e2e {
namespace {

// TERM, an option or an argument holding a colour sequence: the message
// shows it written out, and not one control byte reaches the terminal.
TEST(Messages, UserTextAppearsWithItsControlBytesMadeVisible) {
  const struct {
    const char* name;
    std::vector<std::string> environment;
    std::vector<std::string> args;
    int status;
    std::string shown;
  } cases[] = {
      {"TERM", {"TERM=xterm\x1b[31m"}, {}, 1, "\"xterm^[[31m\""},
      {"an option", {}, {"--red\x1b[31m"}, 2, "'--red^[[31m'"},
      {"an argument", {}, {"title\x1b]0;owned\a"}, 2, "'title^[]0;owned^G'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InstalledTavelin tavelin(c.environment, c.args);
    EXPECT_TRUE(exited_with(tavelin.await_exit(), c.status));
    tavelin.pty().settle();
    const std::string& drawn = tavelin.pty().drawn();
    EXPECT_NE(drawn.find(c.shown), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find_first_of("\x1b\a"), std::string::npos) << "a control byte in:\n" << drawn;
  }
}

// No controlling terminal, as over ssh -T or from cron, with input from
// /dev/null: one line, in the user's language, that says the terminal is
// missing and how to get one over ssh, whatever TERM holds, and status 1.
TEST(Messages, NoTerminalIsSaidPlainlyWhateverTermHolds) {
  const struct {
    const char* term;
    const char* locale;
    const char* said;
  } cases[] = {
      {"TERM", "LC_ALL=C.UTF-8", "tavelin: there is no terminal: "},
      {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "tavelin: there is no terminal: "},
      {"TERM=dumb", "LC_ALL=C.UTF-8", "tavelin: there is no terminal: "},
      {"TERM", "LC_ALL=tr_TR.UTF-8", "tavelin: uçbirim yok: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.term) + ", " + c.locale);
    TempDir home;
    PtyOptions options = installed_command(home);
    options.with_terminal = false;
    options.streams_on_terminal = false;
    options.environment.emplace_back(c.term);
    options.environment.emplace_back(c.locale);
    testing::PtySession pty(options);
    EXPECT_TRUE(exited_with(pty.await_exit(kPatience), 1));
    pty.settle();
    const std::string& said = pty.said();
    EXPECT_TRUE(said.starts_with(c.said)) << said;
    EXPECT_NE(said.find("ssh -t"), std::string::npos) << said;
    EXPECT_EQ(said.find("TERM"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
  }
}

}  // namespace
}  // namespace tavelin::e2e
