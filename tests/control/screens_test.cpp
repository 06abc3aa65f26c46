// The brand menu and the model browser: golden screens and the key tables.
#include "control/screens.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <vector>

#include "control/program.h"
#include "control_fixture.h"
#include "golden.h"
#include "screen/ending.h"
#include "screen_text.h"

namespace tavelin {
namespace {

using testing::ScreenTest;
using testing::ScriptEnded;
using testing::text_from;

// The menu and the browser both mark the current entry with this colour, so the two scanners below
// find the selection by attribute alone.
constexpr std::uint8_t kHighlight = attribute(12, 15);
constexpr std::uint8_t kEntry = attribute(9, 15);

// Runs a screen until it names the next one, or nothing when the script of
// keys ran out while it waited.
template <typename Run>
std::optional<Ekran> until_next(Run run) {
  // Only the end of the script counts as "still waiting"; an Ending from the break key passes
  // through to the caller.
  try {
    return run();
  } catch (const ScriptEnded&) {
    return std::nullopt;
  }
}

// A place in the brand table, not on the screen: column 1 to 3, row 1 to 11.
struct Position {
  int column, row;
  friend bool operator==(const Position&, const Position&) = default;
};

// Lets a failed comparison print the positions in readable form.
std::ostream& operator<<(std::ostream& os, const Position& p) {
  return os << "(" << p.column << ", " << p.row << ")";
}

// Every highlighted brand entry on the screen (there must be exactly one).
std::vector<Position> brand_highlights(const Console& c) {
  // Collecting every match, rather than stopping at the first, makes a leftover highlight fail as
  // surely as a missing one.
  std::vector<Position> found;
  for (int column = 1; column <= 3; ++column) {
    for (int row = 1; row <= 11; ++row) {
      if (c.at(column == 1 ? 10 : column == 2 ? 36 : 62, row + 4).attr == kHighlight) {
        found.push_back({column, row});
      }
    }
  }
  return found;
}

// Model n stands on screen line n, so the lines found are also model numbers; 25 models fill the
// screen's height.
std::vector<int> model_highlights(const Console& c) {
  std::vector<int> found;
  for (int row = 1; row <= 25; ++row) {
    if (c.at(5, row).attr == kHighlight) found.push_back(row);
  }
  return found;
}

class BrandMenu : public ScreenTest {
 protected:
  // The keys must be queued before pul() starts, as it returns only with a next screen or stops
  // when they run out.
  std::optional<Ekran> run(std::initializer_list<int> keys) {
    ilk_ekran();
    dev.keys(keys);
    return until_next([] { return pul(MarkaMenusu{}); });
  }
};

TEST_F(BrandMenu, FirstScreenAndEntry) {
  ilk_ekran();
  testing::expect_golden(c(), "first_screen");
  EXPECT_FALSE(until_next([] { return pul(MarkaMenusu{}); }));
  testing::expect_golden(c(), "brand_menu");
  EXPECT_EQ(beeps(), 1);
}

TEST_F(BrandMenu, KeyTable) {
  // Scan codes, sent after a 0 prefix. They equal the letters H, P, K and M, which is why those
  // capitals move the highlight without a prefix.
  constexpr int U = 72, D = 80, L = 75, R = 77;
  struct Case {
    const char* what;
    std::vector<int> keys;
    Position highlight;
    // One beep for entering the menu plus one for each accepted move; ignored keys add none. Three
    // times Right gives 1 + 2 = 3, as the third has no column to go to.
    int beeps;
  };
  // In the ctrl-c row the ignored 'a' comes first: the menu then waits for a key without polling
  // the clock, so the 3 is read as one more ignored key.
  const std::vector<Case> cases = {
      {"entry", {}, {1, 1}, 1},
      {"down", {0, D}, {1, 2}, 2},
      {"up on row 1 wraps", {0, U}, {1, 11}, 2},
      {"down on row 11 wraps", {0, U, 0, D}, {1, 1}, 3},
      {"right twice", {0, R, 0, R}, {3, 1}, 3},
      {"right in column 3 is ignored", {0, R, 0, R, 0, R}, {3, 1}, 3},
      {"left in column 1 is ignored", {0, L}, {1, 1}, 1},
      {"left from column 3", {0, R, 0, R, 0, L, 0, L}, {1, 1}, 5},
      {"M is right", {'M'}, {2, 1}, 2},
      {"H is up", {'H'}, {1, 11}, 2},
      {"P on row 11 wraps", {'H', 'P'}, {1, 1}, 3},
      {"K is left", {'M', 'K'}, {1, 1}, 3},
      {"escape after the prefix is ignored", {0, 27}, {1, 1}, 1},
      {"enter after the prefix is ignored", {0, 13}, {1, 1}, 1},
      {"other keys are ignored", {9, '5', 'a', 'p', 0, 59, 0, 71}, {1, 1}, 1},
      {"ctrl-c outside the clock poll", {'a', 3}, {1, 1}, 1},
      {"column change keeps the row", {0, D, 0, D, 0, R}, {2, 3}, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Without this, the beeps and highlights of the previous row would be counted again.
    Reset();
    ilk_ekran();
    for (int key : k.keys) dev.keys({key});
    EXPECT_FALSE(until_next([] { return pul(MarkaMenusu{}); }));
    EXPECT_EQ(brand_highlights(c()), std::vector<Position>{k.highlight});
    EXPECT_EQ(beeps(), k.beeps);
    EXPECT_EQ(dev.tones, std::vector<unsigned>(static_cast<std::size_t>(k.beeps), 500u));
  }
}

TEST_F(BrandMenu, IgnoredKeyLeavesTheClockStill) {
  ilk_ekran();
  // The clock starts at 9:5:7. The two-second pause takes it to 9:5:9; the three seconds after the
  // ignored Left must not show.
  dev.script({dev.pause(2), dev.key(0), dev.key(75), dev.pause(3), dev.key('x')});
  EXPECT_FALSE(until_next([] { return pul(MarkaMenusu{}); }));
  // The clock ran through the pause before the first key, then stood still.
  EXPECT_EQ(text_from(c(), 20, 1, 8), "9:5:9   ");
  EXPECT_EQ(dev.waits, 2);
  EXPECT_EQ(beeps(), 1);
}

TEST_F(BrandMenu, ClockFollowsTheSecondsWhileWaiting) {
  ilk_ekran();
  dev.script({dev.pause(1), dev.key(0), dev.key(80)});
  EXPECT_FALSE(until_next([] { return pul(MarkaMenusu{}); }));
  // One wait per second: the menu does not poll flat out.
  EXPECT_EQ(dev.waits, 2);
  EXPECT_EQ(text_from(c(), 15, 1, 13), "Saat:9:5:8   ");
  EXPECT_EQ(c().at(15, 1).attr, attribute(11, 0));
}

TEST_F(BrandMenu, ColumnChangeRemovesTheOldHighlight) {
  EXPECT_FALSE(run({0, 80, 0, 80, 0, 80, 0, 80, 0, 80, 0, 80, 0, 77}));
  EXPECT_EQ(c().at(10, 11).attr, kEntry);
  EXPECT_EQ(c().at(36, 11).attr, kHighlight);
  EXPECT_EQ(text_from(c(), 36, 11, 13), "NiSSAN.......");
  EXPECT_EQ(text_from(c(), 10, 11, 10), "DACiA.....");
  // The time starts at x 20 and "9:5:7" takes five cells, which leaves the cursor at 25.
  EXPECT_EQ(c().wherex(), 25);  // just after the time, where the clock poll left it
  EXPECT_EQ(c().wherey(), 1);
}

TEST_F(BrandMenu, EnterOpensTheBrowserOfTheHighlightedBrand) {
  const auto next = run({0, 77, 0, 80, 0, 80, 0, 80, 13});
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, Ekran(ModelListesi{2, 4, listed_count(2, 4)}));
  // Enter leaves the screen cleared in the browser's colours, the state that Browser::open() sets
  // up by hand.
  for (const Cell& cell : c().cells()) ASSERT_EQ(cell, (Cell{' ', attribute(11, 10)}));
}

TEST_F(BrandMenu, EscapeRunsTheShutdown) {
  const auto next = run({0, 77, 0, 80, 27});
  ASSERT_TRUE(next);
  EXPECT_EQ(*next, Ekran(Kapanis{}));
}

TEST_F(BrandMenu, CtrlCDuringTheClockPollIsTheBreakKey) {
  ilk_ekran();
  dev.keys({3});
  // Stays 0 when pul() returns without throwing, so a missed break key fails the comparison below.
  int signo = 0;
  try {
    pul(MarkaMenusu{});
  } catch (const Ending& ending) {
    signo = ending.signal();
  }
  EXPECT_EQ(signo, SIGINT);
}

class Browser : public ScreenTest {
 protected:
  // Clears the screen itself, so one test can open several brands in turn, each with a fresh list
  // of keys.
  std::optional<Ekran> open(int column, int row, std::initializer_list<int> keys) {
    renk(11, 10);
    clrscr();
    dev.keys(keys);
    return until_next([=] { return pul1(column, row, listed_count(column, row)); });
  }
  void expect_sheet_of(int column, int row, int model) {
    const auto sheet = data_sheet(column, row, model);
    // A failure here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(sheet);
    for (int n = 0; n < 6; ++n) {
      // Values are compared over their full four cells, padding included: a displacement of 903 is
      // "903 ".
      EXPECT_EQ(text_from(c(), 70, 11 + n, 4), std::string((*sheet)[static_cast<std::size_t>(n)]));
      EXPECT_EQ(c().at(70, 11 + n).attr, attribute(11, 1));
    }
  }
};

TEST_F(Browser, GoldenScreens) {
  EXPECT_FALSE(open(1, 4, {}));  // BMW: 25 models cover both frame edges
  testing::expect_golden(c(), "browser_bmw");
  EXPECT_FALSE(open(1, 1, {}));  // ALEKO: one model
  testing::expect_golden(c(), "browser_aleko");
}

TEST_F(Browser, KeyTable) {
  struct Case {
    const char* what;
    int column, row;
    std::vector<int> keys;
    // The model number, which is also its screen line.
    int highlight;
    int beeps;
  };
  // Brand (1, 2) has seven models, so Up from the first lands on 7. With a single model each move
  // wraps onto itself but still beeps: 1 + 2 = 3.
  const std::vector<Case> cases = {
      {"entry", 1, 2, {}, 1, 1},
      {"down", 1, 2, {0, 80}, 2, 2},
      {"up on model 1 wraps", 1, 2, {0, 72}, 7, 2},
      {"down on the last wraps", 1, 2, {0, 72, 0, 80}, 1, 3},
      {"P and H", 1, 2, {'P', 'P', 'H'}, 2, 4},
      {"enter does nothing", 1, 2, {13}, 1, 1},
      {"escape after the prefix is ignored", 1, 2, {0, 27}, 1, 1},
      {"left and right are ignored", 1, 2, {0, 75, 0, 77, 'M', 'K'}, 1, 1},
      {"ctrl-c, tab, digits, letters", 1, 2, {3, 9, '7', 'x', 'h', 'p'}, 1, 1},
      {"one model: down keeps it, with a beep", 1, 1, {0, 80, 0, 72}, 1, 3},
      {"one model in column 2", 2, 8, {'P'}, 1, 2},
      {"twenty-five models", 3, 1, {0, 72}, 25, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Reset();
    // Reset() leaves the screen in grey on black, so the browser's colours have to be set again
    // for each row.
    renk(11, 10);
    clrscr();
    for (int key : k.keys) dev.keys({key});
    const int column = k.column, row = k.row;
    EXPECT_FALSE(until_next([=] { return pul1(column, row, listed_count(column, row)); }));
    EXPECT_EQ(model_highlights(c()), std::vector<int>{k.highlight});
    EXPECT_EQ(beeps(), k.beeps);
    expect_sheet_of(k.column, k.row, k.highlight);
    EXPECT_EQ(c().wherex(), 33);
    EXPECT_EQ(c().wherey(), k.highlight);
  }
}

TEST_F(Browser, NextModelReplacesTheValuesInPlace) {
  // SEAT model 4 has a three-digit displacement; model 3 a four-digit one.
  EXPECT_FALSE(open(3, 4, {0, 80, 0, 80, 0, 80}));
  expect_sheet_of(3, 4, 4);
  // The trailing blank matters: it must overwrite the fourth digit left by model 3.
  EXPECT_EQ(text_from(c(), 70, 11, 4), "903 ");
  // The value owns x 70 to 73 only; the block characters on both sides, and the caption ending at
  // 68, must survive the change.
  EXPECT_EQ(text_from(c(), 69, 11, 1), "█");
  EXPECT_EQ(text_from(c(), 74, 11, 2), "██");
  EXPECT_EQ(text_from(c(), 50, 11, 19), "Silindir Hacmi(cc):");
}

TEST_F(Browser, EscapeGoesBackToTheBrandMenu) {
  const auto next = open(2, 9, {0, 80, 27});
  ASSERT_TRUE(next);
  // The same entry as at start-up: column 1, 11 rows, the brand names.
  EXPECT_EQ(*next, Ekran(MarkaMenusu{1, 11, 0}));
  // The state the browser returned is fed straight back, without ilk_ekran(), so the golden screen
  // also proves that nothing of the browser is left behind.
  EXPECT_FALSE(until_next([&] { return pul(std::get<MarkaMenusu>(*next)); }));
  testing::expect_golden(c(), "after_browser");
}

}  // namespace
}  // namespace tavelin
