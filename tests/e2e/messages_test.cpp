// What the program says when it cannot run, as the user sees it on the
// terminal: what the user typed comes back harmless.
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
    TempDir home;
    PtyOptions options = installed_command(home);
    options.environment.insert(options.environment.end(), c.environment.begin(),
                               c.environment.end());
    options.args = c.args;
    TavelinSession tavelin(options);
    EXPECT_TRUE(exited_with(tavelin.await_exit(), c.status));
    tavelin.pty().settle();
    const std::string& drawn = tavelin.pty().drawn();
    EXPECT_NE(drawn.find(c.shown), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find_first_of("\x1b\a"), std::string::npos) << "a control byte in:\n" << drawn;
  }
}

}  // namespace
}  // namespace tavelin::e2e
