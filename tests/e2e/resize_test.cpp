// The window changes size under a running program: too small shows a notice,
// large enough again shows the screen whole, larger shows it centred.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavelin_session.h"
#include "typed_keys.h"

namespace tavelin::e2e {
namespace {

// One row tells the size needed and the size the terminal has; every other
// row is blank.
::testing::AssertionResult shows_size_notice(const VtermScreen& term) {
  const std::string now = std::to_string(term.columns()) + "×" + std::to_string(term.rows());
  int notice_rows = 0;
  for (int row = 1; row <= term.rows(); ++row) {
    const std::string text = term.row_text(row);
    if (text.find("80×25") != std::string::npos && text.find(now) != std::string::npos) {
      ++notice_rows;
    } else if (!testing::region_is_blank(term, {{1, row}, term.columns(), 1})) {
      return ::testing::AssertionFailure() << "row " << row << " is not blank";
    }
  }
  if (notice_rows == 1) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << notice_rows << " rows tell 80×25 and " << now;
}

// Blank in the terminal's own colours all around the 80×25 screen at `origin`.
::testing::AssertionResult blank_around(const VtermScreen& term, Position origin) {
  const int right = origin.column + kColumns;
  const int below = origin.row + kRows;
  const testing::Region margins[] = {
      {{1, 1}, term.columns(), origin.row - 1},
      {{1, below}, term.columns(), term.rows() - below + 1},
      {{1, origin.row}, origin.column - 1, kRows},
      {{right, origin.row}, term.columns() - right + 1, kRows},
  };
  for (const testing::Region& margin : margins) {
    if (auto blank = testing::region_is_blank(term, margin); !blank) return blank;
  }
  return ::testing::AssertionSuccess();
}

TEST(Resize, NoticeWhenTooSmallThenTheScreenWholeAndCentred) {
  InstalledTavelin tavelin;
  ASSERT_TRUE(tavelin.pass_title());
  tavelin.type(std::string(keys::kRight) + std::string(keys::kDown));
  ASSERT_TRUE(tavelin.await_menu({2, 2}));

  tavelin.resize(60, 20);
  ASSERT_TRUE(tavelin.await(shows_size_notice));
  EXPECT_TRUE(tavelin.running());

  tavelin.resize(80, 25);
  ASSERT_TRUE(tavelin.await_menu({2, 2}));

  tavelin.resize(120, 40);
  const Position centred{21, 8};
  ASSERT_TRUE(tavelin.await_menu({2, 2}, centred));
  EXPECT_TRUE(blank_around(tavelin.screen(), centred));
  // The screen works there as it did before.
  tavelin.type(keys::kEnter);
  ASSERT_TRUE(tavelin.await([&](const VtermScreen& term) {
    return shows_model_browser(term, {2, 2}, 1, centred);
  }));
  EXPECT_TRUE(blank_around(tavelin.screen(), centred));
}

// The notice in the user's language, the longest wording that fits the
// width; a Turkish locale the machine lacks still gets Turkish.
TEST(Resize, TheNoticeSpeaksTheUsersLanguage) {
  struct Case {
    const char* locale;
    int columns;
    std::string notice;
  };
  const Case cases[] = {
      {"C.UTF-8", 90,
       "TAVELIN needs a window of at least 80×25; it is 90×20 now; keys do nothing, "
       "Ctrl-C quits"},
      {"C.UTF-8", 60, "At least 80×25; now 60×20; keys do nothing, Ctrl-C quits"},
      {"C.UTF-8", 40, "At least 80×25; now 40×20; Ctrl-C quits"},
      {"tr_TR.UTF-8", 90,
       "TAVELIN için pencere en az 80×25 olmalı; şu an 90×20; tuşlar çalışmaz, çıkmak için "
       "Ctrl-C"},
      {"tr_TR.UTF-8", 60, "En az 80×25; şu an 60×20; tuşlar çalışmaz, çıkış: Ctrl-C"},
      {"tr_TR.UTF-8", 40, "En az 80×25; şu an 40×20; çıkış: Ctrl-C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + ", " + std::to_string(c.columns) + " columns");
    TempDir home;
    PtyOptions options = installed_command(home);
    options.environment.push_back(std::string("LC_ALL=") + c.locale);
    options.columns = c.columns;
    options.rows = 20;
    TavelinSession tavelin(options);
    EXPECT_TRUE(tavelin.await([&](const VtermScreen& term) -> ::testing::AssertionResult {
      if (term.row_text(10).find(c.notice) != std::string::npos) return shows_size_notice(term);
      return ::testing::AssertionFailure() << "row 10: " << term.row_text(10);
    }));
  }
}

// A pseudo-terminal that reports the size 0×0 (ssh -tt with input that is
// no terminal): the screens are drawn for COLUMNS × LINES, or where they
// are not set for 80×25, and a later resize is followed.
TEST(Resize, ATerminalThatReportsNoSizeStillShowsEveryScreen) {
  struct Case {
    const char* name;
    std::vector<std::string> environment;
    int columns;
    int rows;
    Position origin;
  };
  const Case cases[] = {
      {"nothing said", {"COLUMNS", "LINES"}, 80, 25, {1, 1}},
      {"COLUMNS and LINES", {"COLUMNS=100", "LINES=30"}, 100, 30, {11, 3}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TempDir home;
    PtyOptions options = installed_command(home, k.environment);
    options.reports_no_size = true;
    options.columns = k.columns;
    options.rows = k.rows;
    TavelinSession tavelin(options);
    ASSERT_TRUE(tavelin.await_picture(Picture(installed_image("tav1.dat")), k.origin));
    tavelin.type(keys::kSpace);
    ASSERT_TRUE(tavelin.await_menu({1, 1}, k.origin));
    tavelin.resize(120, 40);
    const Position centred{21, 8};
    ASSERT_TRUE(tavelin.await_menu({1, 1}, centred));
    tavelin.type(keys::kEscape);
    ASSERT_TRUE(tavelin.await_picture(Picture(installed_image("tav3.dat")), centred));
    tavelin.type(keys::kSpace);
    EXPECT_TRUE(exited_with_zero(tavelin.await_exit()));
  }
}

}  // namespace
}  // namespace tavelin::e2e
