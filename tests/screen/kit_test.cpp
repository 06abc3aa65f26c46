// The kit routines: frames, beep, time, date, banner and labels.
#include "screen/kit.h"

#include <gtest/gtest.h>

#include "screen/conio.h"
#include "screen/cp857.h"
#include "screen_text.h"
#include "scripted_devices.h"

namespace tavelin {
namespace {

using testing::ScriptedDevices;
using testing::text_at;
using testing::text_from;

class Kit : public ::testing::Test {
 protected:
  void SetUp() override {
    set_devices(&dev);
    renk(0, 7);
    clrscr();
  }
  void TearDown() override { set_devices(nullptr); }
  const Console& c() { return console(); }
  ScriptedDevices dev;
};

TEST_F(Kit, RenkAndGo) {
  renk(9, 15);
  // Background 9 loses its high bit and counts as 1.
  EXPECT_EQ(c().current_attribute(), attribute(1, 15));
  go(20, 1);
  EXPECT_EQ(c().wherex(), 20);
  EXPECT_EQ(c().wherey(), 1);
}

TEST_F(Kit, DoubleFrameOfTheBrandMenu) {
  cprintf("inside");  // stands at (1, 1), outside the frame
  go(30, 10);
  cprintf("kept");
  renk(11, 15);
  cerceve(8, 3, 73, 17, 1);
  EXPECT_EQ(text_at(c(), 8, 3, 10), "╔══");
  EXPECT_EQ(text_at(c(), 71, 3, 73), "══╗");
  EXPECT_EQ(text_at(c(), 8, 17, 9), "╚═");
  EXPECT_EQ(text_at(c(), 72, 17, 73), "═╝");
  for (int row = 4; row <= 16; ++row) {
    EXPECT_EQ(text_at(c(), 8, row, 8), "║");
    EXPECT_EQ(text_at(c(), 73, row, 73), "║");
    EXPECT_EQ(c().at(8, row).attr, attribute(11, 15));
  }
  // Only the edges are drawn: text inside the frame keeps both its letters and its colours.
  EXPECT_EQ(text_from(c(), 30, 10, 4), "kept");
  EXPECT_EQ(c().at(30, 10).attr, 0x07);
  EXPECT_EQ(text_at(c(), 7, 3, 7), " ");
  EXPECT_EQ(text_at(c(), 74, 17, 74), " ");
  // The cursor stands after the last edge drawn: the right edge of row 16.
  EXPECT_EQ(c().wherex(), 74);
  EXPECT_EQ(c().wherey(), 16);
}

TEST_F(Kit, FramesWhereCornersCoincide) {
  struct Case {
    int x1, y1, x2, y2;
    unsigned char style;
    std::vector<std::string> rows;  // from (x1, y1) to (x2, y2)
  };
  // The results are those of drawing the corners in the order top left, top right, bottom left,
  // bottom right, where a later one replaces an earlier one in the same cell.
  const Case cases[] = {
      {2, 2, 6, 2, 1, {"╚═══╝"}},             // one row: the bottom corners win
      {2, 2, 2, 5, 1, {"╗", "║", "║", "╝"}},  // one column: the right corners win
      {2, 2, 3, 4, 2, {"┌┐", "││", "└┘"}},    // no horizontal edge cells
      {2, 2, 5, 3, 2, {"┌──┐", "└──┘"}},      // no vertical edge cells
      {3, 3, 3, 3, 2, {"┘"}},                 // one cell: the last corner
  };
  for (const Case& k : cases) {
    // The cases overlap on the screen, so each needs a clean one.
    renk(0, 7);
    clrscr();
    cerceve(k.x1, k.y1, k.x2, k.y2, k.style);
    for (std::size_t i = 0; i < k.rows.size(); ++i) {
      EXPECT_EQ(text_at(c(), k.x1, k.y1 + static_cast<int>(i), k.x2), k.rows[i])
          << k.x1 << "," << k.y1 << "-" << k.x2 << "," << k.y2 << " row " << i;
    }
  }
}

TEST_F(Kit, SesIsOneShortTone) {
  ses();
  EXPECT_EQ(dev.tones, std::vector<unsigned>{500});
  EXPECT_EQ(dev.delays, std::vector<unsigned>{5});
  EXPECT_EQ(dev.silences, 1);
  dev.audible_speaker = false;  // nobody would hear it: no pause for it either
  ses();
  EXPECT_EQ(dev.delays.size(), 1u);
  // The speaker is still switched off the second time, although the pause was skipped.
  EXPECT_EQ(dev.silences, 2);
}

TEST_F(Kit, SaatWithoutLeadingZeros) {
  struct Case {
    int h, m, s;
    const char* shown;  // columns 20 to 27
    int cursor_x;
  };
  const Case cases[] = {
      {9, 5, 7, "9:5:7   ", 25},
      {0, 0, 0, "0:0:0   ", 25},
      {23, 59, 59, "23:59:59", 28},
      {13, 0, 0, "13:0:0  ", 26},
      // No real hour, but what %d shows of the PC's byte.
      {100, 10, 1, "100:10:1", 28},
  };
  for (const Case& k : cases) {
    dev.set_time(12, 59, 59);
    saat();  // a longer text first: what it leaves must not show
    dev.set_time(k.h, k.m, k.s);
    saat();
    EXPECT_EQ(text_at(c(), 20, 1, 27), k.shown);
    EXPECT_EQ(c().at(20, 1).attr, attribute(11, 9));
    EXPECT_EQ(c().at(27, 1).attr, attribute(11, 9));
    EXPECT_EQ(c().wherex(), k.cursor_x) << k.shown;
    EXPECT_EQ(c().wherey(), 1);
    EXPECT_EQ(c().current_attribute(), attribute(11, 9));
  }
}

TEST_F(Kit, TarihEndsAtColumn78To80) {
  struct Case {
    // The fields run year, day, month: {1998, 25, 12} shows as 25/12/1998.
    Date date;
    const char* shown;
    // The text starts in column 64. The longest has 17 characters and so fills column 80, which
    // moves the cursor to row 2; the shortest has 15 and ends in 78.
    int end_column;
    int cursor_x, cursor_y;
  };
  const Case cases[] = {
      {{1998, 1, 3}, "Tarih: 1/3/1998", 78, 79, 1},
      {{1998, 25, 3}, "Tarih: 25/3/1998", 79, 80, 1},
      {{1998, 25, 12}, "Tarih: 25/12/1998", 80, 1, 2},  // wraps, no scroll
  };
  for (const Case& k : cases) {
    renk(0, 7);
    clrscr();
    go(1, 1);
    // Row 1 would be the first to go in a scroll, so this text shows whether one happened.
    cprintf("top");
    dev.date = k.date;
    tarih();
    EXPECT_EQ(text_at(c(), 64, 1, k.end_column), k.shown);
    EXPECT_EQ(c().at(k.end_column, 1).attr, attribute(11, 9));
    EXPECT_EQ(c().wherex(), k.cursor_x) << k.shown;
    EXPECT_EQ(c().wherey(), k.cursor_y) << k.shown;
    EXPECT_EQ(text_from(c(), 1, 1, 3), "top");  // nothing scrolled away
  }
}

TEST_F(Kit, DemoTurnsTheWholeBannerCyan) {
  // A pair other than the banner's own, to show that demo sets its colours itself.
  renk(9, 15);
  demo();
  int blocks = 0;
  for (int row = 19; row <= 24; ++row) {
    for (int column = 5; column <= 75; ++column) {
      const Cell& cell = c().at(column, row);
      // The blanks between the letters must be coloured as well, not just the blocks.
      EXPECT_EQ(cell.attr, attribute(11, 12)) << column << "," << row;
      EXPECT_TRUE(cell.code == ' ' || cell.code == 0xDB);
      blocks += cell.code == 0xDB;
    }
    // The columns on either side of the banner, 5 to 75, keep the colours of the clear.
    EXPECT_EQ(c().at(4, row).attr, 0x07);
    EXPECT_EQ(c().at(76, row).attr, 0x07);
  }
  EXPECT_EQ(blocks, 180);
  EXPECT_EQ(c().current_attribute(), attribute(11, 12));
  EXPECT_EQ(c().wherex(), 76);
  EXPECT_EQ(c().wherey(), 24);
}

TEST_F(Kit, BannerSpellsSevenLettersSeparatedByBlankColumns) {
  // Letters are the runs of columns holding a block, split by blank columns.
  std::vector<int> widths;
  int run = 0;
  for (int column = 0; column < kBannerWidth; ++column) {
    bool any = false;
    // The row is converted first so that the index counts screen columns and not the bytes of the
    // text.
    for (const auto row : kBanner) any |= to_cells(row)[static_cast<std::size_t>(column)] == 0xDB;
    if (any) ++run;
    // A run also ends at the last column, or a letter touching the right edge would be lost. The
    // test for a run above 0 keeps neighbouring blank columns from adding empty letters.
    if ((!any || column == kBannerWidth - 1) && run > 0) widths.push_back(run), run = 0;
  }
  ASSERT_EQ(widths.size(), 7u);
  for (int w : widths) {
    EXPECT_GE(w, 7);
    EXPECT_LE(w, 11);
  }
  for (const auto row : kBanner) EXPECT_EQ(to_cells(row).size(), 71u);
}

TEST_F(Kit, TeknikUsesTheColoursInForce) {
  // teknik sets no colours, so this pair must appear in the labels.
  renk(9, 15);
  teknik();
  const char* labels[] = {"Silindir Hacmi(cc):", "Silindir Sayısı...:", "Motor Gucu(Hp)....:",
                          "Agırlık(Kg).......:", "90 Km Sabit Hızla.:", "Sehir icinde......:"};
  // Each label has 19 characters, so all the colons line up in column 68, on rows 11 to 16.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(text_at(c(), 50, 11 + i, 68), labels[i]);
    EXPECT_EQ(c().at(50, 11 + i).attr, attribute(9, 15));
    EXPECT_EQ(c().at(68, 11 + i).attr, attribute(9, 15));
  }
  EXPECT_EQ(c().wherex(), 69);
  EXPECT_EQ(c().wherey(), 16);
}

}  // namespace
}  // namespace tavelin
