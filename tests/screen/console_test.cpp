// The console model: colour pair, cursor, formatted write, wrap and scroll.
#include "screen/console.h"

#include <gtest/gtest.h>

#include <vector>

#include "screen/conio.h"
#include "screen/cp857.h"
#include "screen/format.h"
#include "screen/kit.h"
#include "screen_text.h"

namespace tavelin {
namespace {

using testing::text_from;

// An off-screen position would be ignored by gotoxy, and the text would land wherever the cursor
// already stood.
void at(Console& c, int x, int y, const char* text) {
  c.gotoxy(x, y);
  c.write(to_cells(text));
}

TEST(Colours, PairRules) {
  struct Case {
    int background, text;
    std::uint8_t attr;
  };
  // The background goes into the high half of the byte and the text colour into the low half: 11
  // keeps 3 of its bits' value, so with text 10 the pair is 0x3A.
  const Case cases[] = {
      {12, 15, 0x4F},  // background keeps its low three bits: 12 shows red like 4
      {4, 15, 0x4F},  {9, 15, 0x1F}, {11, 10, 0x3A}, {11, 0, 0x30}, {0, 7, 0x07},
  };
  for (const Case& c : cases) {
    Console console;
    console.textbackground(c.background);
    console.textcolor(c.text);
    EXPECT_EQ(console.current_attribute(), c.attr) << c.background << "," << c.text;
  }
}

TEST(Colours, EachHalfLeavesTheOther) {
  Console c;
  c.textcolor(14);
  c.textbackground(1);
  c.textcolor(2);
  EXPECT_EQ(c.current_attribute(), 0x12);
  c.textbackground(5);
  EXPECT_EQ(c.current_attribute(), 0x52);
  c.textcolor(128 + 3);  // bit 7 is the blink flag
  // 128 + 3 is 0x83; beside background 5, which holds 0x50, that makes 0xD3.
  EXPECT_EQ(c.current_attribute(), 0xD3);
}

TEST(Cursor, OffScreenMovesAreIgnored) {
  Console c;
  c.gotoxy(7, 9);
  // One bad coordinate drops the whole move: (81, 1) must leave row 9 alone too. Clamping to the
  // edge would fail here.
  for (auto [x, y] : {std::pair{0, 5}, {81, 1}, {1, 26}, {1, 0}, {-3, -3}}) {
    c.gotoxy(x, y);
    EXPECT_EQ(c.wherex(), 7);
    EXPECT_EQ(c.wherey(), 9);
  }
  c.gotoxy(80, 25);
  EXPECT_EQ(c.wherex(), 80);
  EXPECT_EQ(c.wherey(), 25);
}

TEST(Clear, FillsWithSpacesInTheCurrentPair) {
  Console c;
  // The cursor is moved from home and a letter written, so that the clear has both to undo.
  c.gotoxy(5, 5);
  c.write(to_cells("x"));
  c.textbackground(11);
  c.textcolor(10);
  c.clrscr();
  for (const Cell& cell : c.cells()) EXPECT_EQ(cell, (Cell{' ', 0x3A}));
  EXPECT_EQ(c.wherex(), 1);
  EXPECT_EQ(c.wherey(), 1);
}

TEST(Write, ControlCodes) {
  struct Case {
    const char* text;
    int start_x, start_y, end_x, end_y;
    // For the line feed case this covers only "ab"; "cd" lands on the next row and is checked
    // after the loop.
    const char* shown;  // from (1, start_y)
  };
  // In the first case "ab" leaves the cursor in column 3, the backspace takes it to 2 without
  // erasing, and "c" then replaces "b", ending in column 3 again.
  const Case cases[] = {
      {"ab\bc", 1, 1, 3, 1, "ac"},   // 8 steps back
      {"\bz", 1, 3, 2, 3, "z"},      // 8 in column 1 stays
      {"ab\rc", 1, 2, 2, 2, "cb"},   // 13 to column 1
      {"ab\ncd", 1, 4, 5, 5, "ab"},  // 10 one row down, same column
      {"q\a", 1, 6, 2, 6, "q"},      // 7 rings, writes nothing
  };
  for (const Case& k : cases) {
    Console c;
    c.gotoxy(k.start_x, k.start_y);
    c.write(to_cells(k.text));
    EXPECT_EQ(c.wherex(), k.end_x) << k.text;
    EXPECT_EQ(c.wherey(), k.end_y) << k.text;
    const std::string shown = k.shown;
    EXPECT_EQ(text_from(c, 1, k.start_y, static_cast<int>(shown.size())), shown) << k.text;
  }
  Console c;
  c.write(to_cells("\a\a"));
  EXPECT_EQ(c.bells(), 2u);
  c.gotoxy(1, 4);
  c.write(to_cells("ab\ncd"));
  EXPECT_EQ(text_from(c, 3, 5, 2), "cd");
}

TEST(Write, CodeZeroIsStoredAndShowsBlank) {
  Console c;
  // The zero goes in through put, because a C string would end at it.
  c.put(0);
  EXPECT_EQ(c.at(1, 1).code, 0);
  EXPECT_EQ(c.wherex(), 2);
  EXPECT_EQ(cp857_to_unicode(0), U' ');
}

TEST(Write, WrapsPastColumn80) {
  Console c;
  c.gotoxy(79, 3);
  c.write(to_cells("xyz"));
  EXPECT_EQ(text_from(c, 79, 3, 2), "xy");
  EXPECT_EQ(c.at(1, 4).code, 'z');
  EXPECT_EQ(c.wherex(), 2);
  EXPECT_EQ(c.wherey(), 4);
  // The wrap comes with the character written in column 80, not with the one after it, so the
  // cursor is already on row 8 here.
  c.gotoxy(80, 7);
  c.put('!');
  EXPECT_EQ(c.wherex(), 1);
  EXPECT_EQ(c.wherey(), 8);
}

TEST(Write, ScrollsBelowRow25WithTheFirstCellsColours) {
  Console c;
  c.textbackground(1);
  c.gotoxy(1, 2);
  c.write(to_cells("second"));
  c.textbackground(4);
  c.gotoxy(1, 25);
  c.write(to_cells("last"));  // row 25 starts in (4, 7)
  c.textbackground(2);
  c.gotoxy(80, 25);
  c.put('#');  // column 80 of row 25: the screen scrolls
  EXPECT_EQ(text_from(c, 1, 1, 6), "second");
  EXPECT_EQ(text_from(c, 1, 24, 4), "last");
  // The '#' is stored before the scroll and moves up with its row, in its own colours.
  EXPECT_EQ(c.at(80, 24), (Cell{'#', 0x27}));
  // The new row takes 0x47 from the cell that stood at (1, 25), the "l" of "last", and not 0x27,
  // the pair in force when the scroll happens.
  for (int x = 1; x <= 80; ++x) EXPECT_EQ(c.at(x, 25), (Cell{' ', 0x47})) << x;
  EXPECT_EQ(c.wherex(), 1);
  EXPECT_EQ(c.wherey(), 25);
  c.write(to_cells("\n"));  // a line feed on row 25 scrolls too
  EXPECT_EQ(text_from(c, 1, 23, 4), "last");
}

TEST(Write, KeepingColoursLeavesAttributes) {
  Console c;
  c.textbackground(0);
  c.textcolor(7);
  c.clrscr();
  c.textbackground(4);  // not used by text written to standard output
  c.gotoxy(10, 10);
  // Each cell keeps the 0x07 that the clear gave it; only its code changes. The cursor still
  // advances by the six letters, from 10 to 16.
  c.write_keeping_colours(to_cells("Disket"));
  EXPECT_EQ(c.at(10, 10), (Cell{'D', 0x07}));
  EXPECT_EQ(c.wherex(), 16);
}

TEST(Format, Directives) {
  struct Case {
    std::basic_string<std::uint8_t> got;
    const char* want;
  };
  // Width 5 pads 42 on the left, the minus sign pads "ab" on the right, and precision 2 cuts "xyz"
  // to "xy". An unknown directive and a lone percent sign at the end come out as written.
  const Case cases[] = {
      {format_cells("%d:%d:%d", {9, 5, 7}), "9:5:7"},
      {format_cells("Tarih: %d/%d/%d", {25, 12, 1998}), "Tarih: 25/12/1998"},
      {format_cells("%s Marka", {"OPEL........."}), "OPEL......... Marka"},
      {format_cells("%d Kbyte", {-640}), "-640 Kbyte"},
      {format_cells("%5d|%-4s|%03d|%.2s", {42, "ab", 7, "xyz"}), "   42|ab  |007|xy"},
      {format_cells("100%% %q %", {}), "100% %q %"},
      {format_cells("%d %s", {1}), "1 %s"},  // no argument left: stays as written
      {format_cells("%x %X %u", {255, 255, -1}), "ff FF 4294967295"},
  };
  for (const Case& k : cases) EXPECT_EQ(k.got, to_cells(k.want)) << k.want;
  EXPECT_EQ(format_cells("%c", {0xDB}), (std::basic_string<std::uint8_t>{0xDB}));
}

TEST(Encoding, OneCellPerCharacter) {
  // The dotless i takes two bytes in UTF-8 but must fill a single cell, or everything after it on
  // the screen would shift.
  EXPECT_EQ(to_cells("Miktarı:"),
            (std::basic_string<std::uint8_t>{'M', 'i', 'k', 't', 'a', 'r', 0x8D, ':'}));
  EXPECT_EQ(to_cells("█║═╔╗╚╝│─┌┐└┘"),
            (std::basic_string<std::uint8_t>{0xDB, 0xBA, 0xCD, 0xC9, 0xBB, 0xC8, 0xBC, 0xB3, 0xC4,
                                             0xDA, 0xBF, 0xC0, 0xD9}));
  EXPECT_EQ(to_cells("\x8D"), (std::basic_string<std::uint8_t>{0x8D}));  // raw code page byte
  EXPECT_EQ(to_cells("€"), (std::basic_string<std::uint8_t>{'?'}));      // not in the code page
  for (int code = 0x20; code < 0x100; ++code) {
    const char32_t u = cp857_to_unicode(static_cast<std::uint8_t>(code));
    // A code mapped to U+FFFD, the replacement character, has no character of its own to come back
    // from.
    if (u == 0xFFFD || code == 0x7F) continue;
    EXPECT_EQ(unicode_to_cp857(u), code) << code;
  }
}

// The rows whose revision is newer than `since`.
std::vector<int> rows_changed_since(const Console& c, unsigned long since) {
  std::vector<int> rows;
  for (int y = 1; y <= kRows; ++y) {
    // A row stamped with exactly `since` counts as old, so a caller can note revision() first and
    // then see just what later changes touched.
    if (c.row_revision(y) > since) rows.push_back(y);
  }
  return rows;
}

std::vector<int> every_row() {
  std::vector<int> rows;
  for (int y = 1; y <= kRows; ++y) rows.push_back(y);
  return rows;
}

// Each case starts from "HELLO" at (10, 5) in light grey on black.
TEST(RowRevisions, MarkOnlyTheRowsWhoseCellsChanged) {
  struct Case {
    const char* what;
    void (*change)(Console&);
    // A clear, a scroll and a load are expected to mark all 25 rows, whatever each row held
    // before.
    std::vector<int> rows;
  };
  const Case cases[] = {
      {"other text", [](Console& c) { at(c, 10, 5, "WORLD"); }, {5}},
      {"the same text again", [](Console& c) { at(c, 10, 5, "HELLO"); }, {}},
      {"the same text in other colours",
       [](Console& c) {
         c.textcolor(15);
         at(c, 10, 5, "HELLO");
       },
       {5}},
      {"the same codes kept in their colours",
       [](Console& c) {
         c.textcolor(15);
         c.gotoxy(10, 5);
         c.write_keeping_colours(to_cells("HELLO"));
       },
       {}},
      {"cursor, colours and bell only",
       [](Console& c) {
         c.gotoxy(70, 20);
         c.textbackground(4);
         // The line feed goes from row 20 to 21, so nothing scrolls, and the backspace in column 1
         // stays put: no cell is touched.
         c.write(to_cells("\a\r\n\b"));
       },
       {}},
      {"a text that wraps into the next row", [](Console& c) { at(c, 79, 7, "abc"); }, {7, 8}},
      {"a clear", [](Console& c) { c.clrscr(); }, every_row()},
      {"a scroll", [](Console& c) { at(c, 80, 25, "x"); }, every_row()},
      {"a loaded image", [](Console& c) { c.load(Cells{}); }, every_row()},
  };
  for (const Case& k : cases) {
    Console c;
    at(c, 10, 5, "HELLO");
    // Taken after "HELLO" is written, so that the setup itself does not count as a change.
    const unsigned long before = c.revision();
    k.change(c);
    EXPECT_EQ(rows_changed_since(c, before), k.rows) << k.what;
  }
}

TEST(RowRevisions, EveryConsoleAndEveryCopyHasAnIdentityOfItsOwn) {
  const Console a;
  const Console b;
  Console copy = a;
  copy.gotoxy(2, 2);  // the copy goes its own way
  Console assigned;
  const std::uint64_t before = assigned.identity();
  // Assignment must give the target a fresh identity, neither the source's nor its own old one.
  // Otherwise revisions noted before and after it could be compared as if they belonged to one
  // unchanged console.
  assigned = a;
  EXPECT_NE(a.identity(), b.identity());
  EXPECT_NE(copy.identity(), a.identity());
  EXPECT_NE(assigned.identity(), a.identity());
  EXPECT_NE(assigned.identity(), before);
}

}  // namespace
}  // namespace tavelin
