// The hand-back on a terminal larger or smaller than the screen: every way
// out leaves the last picture where it stands, intact, and puts the cursor at
// column 1 of the line below the last row in use, where the shell's prompt
// then starts. (On an 80×25 terminal whose last row is in use that line feed
// scrolls once; the other end-to-end tests check that form.)
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "tavelin_session.h"
#include "typed_keys.h"

namespace tavelin::e2e {
namespace {

// The 80×25 screen centred on a 100×30 terminal: rows 3 to 27.
constexpr int kWideColumns = 100;
constexpr int kWideRows = 30;
constexpr Position kCentred{11, 3};
constexpr int kRowBelowScreen = 28;
// The missing-files message ends on the screen's row 14.
constexpr int kRowBelowMessage = 17;

// A 60×20 terminal shows the size notice on its middle row.
constexpr int kNoticeRow = 10;

// How the program is started, taken out, and the picture it leaves.
struct WayOut {
  const char* name;
  std::function<PtyOptions(const TempDir&)> start;
  std::function<::testing::AssertionResult(TavelinSession&)> leave;
  std::function<Picture()> last_picture;
  int prompt_row;
};

// The case's name, for the test's listing.
void PrintTo(const WayOut& c, std::ostream* out) {
  *out << c.name;
}

PtyOptions wide(PtyOptions options) {
  options.columns = kWideColumns;
  options.rows = kWideRows;
  return options;
}

// The program in a directory that lacks tav3.dat.
PtyOptions missing_a_companion(const TempDir& home) {
  const std::string run = home / "run";
  std::filesystem::create_directory(run);
  copy_companions(run, {"tav1.dat", "tav2.dat"});
  return wide(program_in(run, home));
}

::testing::AssertionResult into_the_menu(TavelinSession& tavelin) {
  if (auto title = tavelin.await_picture(Picture(installed_image("tav1.dat")), kCentred); !title) {
    return title;
  }
  tavelin.type(keys::kSpace);
  return tavelin.await_menu({1, 1}, kCentred);
}

::testing::AssertionResult shut_down(TavelinSession& tavelin) {
  if (auto menu = into_the_menu(tavelin); !menu) return menu;
  tavelin.type(keys::kEscape);
  if (auto closing = tavelin.await_picture(Picture(installed_image("tav3.dat")), kCentred);
      !closing) {
    return closing;
  }
  tavelin.type(keys::kSpace);
  return exited_with_zero(tavelin.await_exit());
}

::testing::AssertionResult terminated(TavelinSession& tavelin) {
  if (auto menu = into_the_menu(tavelin); !menu) return menu;
  ::kill(tavelin.pty().pid(), SIGTERM);
  return ended_by_signal(tavelin.await_exit(), SIGTERM);
}

::testing::AssertionResult refused(TavelinSession& tavelin) {
  return exited_with(tavelin.await_exit(), 1);
}

class LeftOnAWideTerminal : public ::testing::TestWithParam<WayOut> {};

TEST_P(LeftOnAWideTerminal, PictureStaysInPlaceAndThePromptGoesBelowIt) {
  TempDir home;
  TavelinSession tavelin(GetParam().start(home));
  ASSERT_TRUE(GetParam().leave(tavelin));
  EXPECT_TRUE(terminal_given_back(tavelin.pty()));
  EXPECT_TRUE(shows(tavelin.screen(), GetParam().last_picture(), kCentred));
  EXPECT_EQ(tavelin.screen().cursor(), (Position{1, GetParam().prompt_row}));
  // Below the screen the prompt's line is the terminal's own, blank.
  if (GetParam().prompt_row == kRowBelowScreen) {
    EXPECT_TRUE(prompt_line_at(tavelin.screen(), kRowBelowScreen));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeftOnAWideTerminal,
    ::testing::Values(
        WayOut{"Shutdown", [](const TempDir& home) { return wide(installed_command(home)); },
               shut_down, [] { return Picture(installed_image("tav3.dat")); }, kRowBelowScreen},
        WayOut{"Sigterm", [](const TempDir& home) { return wide(installed_command(home)); },
               terminated,
               [] {
                 return brand_menu_picture({1, 1});
               },
               kRowBelowScreen},
        WayOut{"MissingCompanion", missing_a_companion, refused, missing_files_picture,
               kRowBelowMessage}),
    [](const ::testing::TestParamInfo<WayOut>& way) { return way.param.name; });

// Too small a terminal shows only the size notice, on its middle row, and
// keys do nothing behind it but Ctrl-C, which ends the program as an
// interrupt does (here while the title's companion runs behind the notice).
// The prompt goes on the row below it, and the notice stays.
TEST(HandBack, BelowTheSizeNoticeOnATerminalTooSmall) {
  TempDir home;
  PtyOptions options = installed_command(home);
  options.columns = 60;
  options.rows = 20;
  TavelinSession tavelin(options);
  const auto notice_shown = [](const VtermScreen& term) {
    const std::string text = term.row_text(kNoticeRow);
    if (text.find("80×25") != std::string::npos && text.find("60×20") != std::string::npos) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "row " << kNoticeRow << " shows |" << text << "|";
  };
  ASSERT_TRUE(tavelin.await(notice_shown));
  ASSERT_TRUE(tavelin.await_idle());
  tavelin.type(keys::kCtrlC);
  EXPECT_TRUE(ended_by_signal(tavelin.await_exit(), SIGINT));
  EXPECT_TRUE(terminal_given_back(tavelin.pty()));
  EXPECT_TRUE(notice_shown(tavelin.screen()));
  EXPECT_TRUE(prompt_line_at(tavelin.screen(), kNoticeRow + 1));
}

}  // namespace
}  // namespace tavelin::e2e
