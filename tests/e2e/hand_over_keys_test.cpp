// Keys typed where one screen hands over to the next: the title and the
// closing screen each take one key, and the keys typed with it go on to the
// brand menu or, whole, to the shell; behind the size notice no key acts
// unseen.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include "tavelin_session.h"
#include "typed_keys.h"

namespace tavelin::e2e {
namespace {

using testing::interactive_shell;
using testing::kShellPrompt;

// What the keys typed with the one that passes the title lead to.
struct Typeahead {
  const char* name;
  std::string keys;  // in one write, the key that passes the title first
  std::function<::testing::AssertionResult(TavelinSession&)> lands;
};

TEST(Typeahead, KeysTypedWithTheTitlesKeyReachTheBrandMenu) {
  const Typeahead cases[] = {
      {"Space and three Downs", " " + keys::repeated(keys::kDown, 3),
       [](TavelinSession& t) {
         return t.await_menu({1, 4});
       }},
      {"Space, Right, Enter", " " + std::string(keys::kRight) + std::string(keys::kEnter),
       [](TavelinSession& t) {
         return t.await_browser({2, 1}, 1);
       }},
      {"Enter, Left, Down (Left in column 1 moves nothing)",
       std::string(keys::kEnter) + std::string(keys::kLeft) + std::string(keys::kDown),
       [](TavelinSession& t) {
         return t.await_menu({1, 2});
       }},
  };
  for (const Typeahead& c : cases) {
    SCOPED_TRACE(c.name);
    InstalledTavelin tavelin;
    ASSERT_TRUE(tavelin.await_picture(Picture(installed_image("tav1.dat"))));
    tavelin.type(c.keys);
    ASSERT_TRUE(c.lands(tavelin));
    // Nothing more comes of them.
    ASSERT_TRUE(tavelin.await_idle());
    EXPECT_TRUE(c.lands(tavelin));
  }
}

// Waits until the terminal has been sent `text` after byte `from`; where it
// begins.
std::size_t await_drawn(TavelinSession& session, std::size_t from, std::string_view text) {
  const auto sent = [&](const VtermScreen&) {
    if (session.pty().drawn().find(text, from) != std::string::npos) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no \"" << text << "\" sent yet";
  };
  EXPECT_TRUE(session.await(sent));
  return session.pty().drawn().find(text, from);
}

// Whether a row shows the shell's prompt and after it `command`, as typed:
// all that the shell's line editor received shows after its prompt. Keys
// that arrived after the program gave the terminal back and before the line
// editor took it over were echoed by the terminal itself in front of the
// prompt (^[[B, a key that came just as the modes changed only partly):
// the terminal's echo of typeahead, which every program's end meets.
bool shows_command_line(const VtermScreen& term, std::string_view command) {
  const std::string line = std::string(kShellPrompt) + std::string(command);
  for (int row = 1; row <= term.rows(); ++row) {
    std::string text = term.row_text(row);
    text.erase(text.find_last_not_of(' ') + 1);
    if (text.ends_with(line)) return true;
  }
  return false;
}

// 3,000 Downs typed at the closing screen, or together with the Escape that
// leads to it: one ends it, the others reach the shell as whole keys (its
// line editor takes them as moves through its history) or were taken whole
// by the menu, and none of them cut: the next command line is as typed.
TEST(Typeahead, KeysTypedAtTheClosingScreenReachTheShellWhole) {
  const std::string downs = keys::repeated(keys::kDown, 3000);
  const struct {
    const char* name;
    bool wait_for_the_closing_screen;
    std::string keys;
  } cases[] = {
      {"at the closing screen", true, downs},
      {"with the Escape, in the menu", false, std::string(keys::kEscape) + downs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir home;
    TavelinSession shell(interactive_shell(installed_command(home)));
    ASSERT_NE(await_drawn(shell, 0, kShellPrompt), std::string::npos);
    shell.type(installed("bin/tavelin") + "\r");
    ASSERT_TRUE(shell.pass_title());
    if (c.wait_for_the_closing_screen) {
      shell.type(keys::kEscape);
      ASSERT_TRUE(shell.await_picture(Picture(installed_image("tav3.dat"))));
    }
    const std::size_t before_end = shell.pty().drawn().size();
    shell.type(c.keys);
    ASSERT_NE(await_drawn(shell, before_end, kShellPrompt), std::string::npos);
    shell.type("echo status=$?\r");
    ASSERT_NE(await_drawn(shell, before_end, "status=0\r\n"), std::string::npos);
    EXPECT_TRUE(shows_command_line(shell.screen(), "echo status=$?"))
        << screen_text(shell.screen());
    shell.type("exit\r");
    EXPECT_TRUE(exited_with_zero(shell.await_exit()));
  }
}

// Behind the size notice keys act on nothing: the screen comes back as it
// was once the terminal grows. Ctrl-C ends the program as an interrupt does.
TEST(SizeNotice, KeysDoNothingBehindItButCtrlC) {
  InstalledTavelin tavelin;
  ASSERT_TRUE(tavelin.pass_title());
  tavelin.type(std::string(keys::kRight) + std::string(keys::kDown));
  ASSERT_TRUE(tavelin.await_menu({2, 2}));

  tavelin.resize(60, 20);
  const auto notice = [](const VtermScreen& term) {
    const std::string row = term.row_text(10);
    if (row.find("60×20") != std::string::npos && row.find("Ctrl-C") != std::string::npos) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "row 10 shows |" << row << "|";
  };
  ASSERT_TRUE(tavelin.await(notice));
  for (std::string_view key : {keys::kDown, keys::kEnter, keys::kEscape, keys::kEscape}) {
    tavelin.type(key);
    ASSERT_TRUE(tavelin.await_idle());
    ASSERT_TRUE(tavelin.running());
  }
  tavelin.resize(80, 25);
  ASSERT_TRUE(tavelin.await_menu({2, 2}));
  ASSERT_TRUE(tavelin.await_idle());
  EXPECT_TRUE(shows_brand_menu(tavelin.screen(), {2, 2}, tavelin.started()));

  tavelin.resize(60, 20);
  ASSERT_TRUE(tavelin.await(notice));
  tavelin.type(keys::kCtrlC);
  EXPECT_TRUE(ended_by_signal(tavelin.await_exit(), SIGINT));
  EXPECT_TRUE(terminal_given_back(tavelin.pty()));
}

}  // namespace
}  // namespace tavelin::e2e
