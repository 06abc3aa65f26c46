// The window changes size under a running program: too small shows a notice,
// large enough again shows the screen whole, larger shows it centred.
#include <gtest/gtest.h>

#include <string>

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
  TempDir home;
  TavelinSession tavelin(installed_command(home));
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
      {"C.UTF-8", 60, "TAVELIN needs a window of at least 80×25; it is 60×20 now"},
      {"C.UTF-8", 40, "At least 80×25; now 40×20"},
      {"tr_TR.UTF-8", 60, "TAVELİN için pencere en az 80×25 olmalı; şu an 60×20"},
      {"tr_TR.UTF-8", 40, "Pencere en az 80×25 olmalı; şu an 40×20"},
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

}  // namespace
}  // namespace tavelin::e2e
