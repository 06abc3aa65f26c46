// The presenter checked by its effect: its bytes go into a real terminal
// emulator (libvterm), whose cells, colours and cursor must then equal the
// console model's. A few byte-level checks cover what the effect cannot show:
// how little is sent.
#include "terminal/presenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "screen/conio.h"
#include "screen/console.h"
#include "screen/cp857.h"
#include "screen/kit.h"
#include "terminal/capabilities.h"
#include "terminal/charset.h"
#include "terminal/palette.h"
#include "vterm_screen.h"

namespace tavelin {
namespace {

using testing::Position;
using testing::Region;
using testing::VtermScreen;

void write_text(Console& console, std::string_view utf8) {
  console.write(to_cells(utf8));
}

void write_at(Console& console, int x, int y, std::string_view utf8) {
  console.gotoxy(x, y);
  write_text(console, utf8);
}

// An xterm that erases in the current colour (bce): the emulator always
// erases so, so the same screens must come out with it and without.
Capabilities xterm_with_colour_erase() {
  Capabilities caps = xterm_capabilities();
  caps.colour_erase = xterm_colour_erase();
  return caps;
}

// A presenter and the terminal it draws on; every flush goes to the terminal.
struct Screen {
  Screen(int columns, int rows, Capabilities caps = xterm_capabilities())
      : presenter(std::move(caps)), term(columns, rows) {}
  std::string flush(const Console& console) {
    std::string bytes = presenter.frame(console, TermSize{term.columns(), term.rows()});
    term.feed(bytes);
    return bytes;
  }
  Presenter presenter;
  VtermScreen term;
};

Position screen_origin(const VtermScreen& term) {
  return {(term.columns() - kColumns) / 2 + 1, (term.rows() - kRows) / 2 + 1};
}

// The terminal shows the console centred with its cursor, the rest blank.
void expect_shows(const VtermScreen& term, const Console& console) {
  const Position o = screen_origin(term);
  EXPECT_TRUE(shows_console(term, console, o));
  EXPECT_EQ(term.cursor(),
            (Position{o.column + console.wherex() - 1, o.row + console.wherey() - 1}));
  EXPECT_TRUE(term.cursor_visible());
  const int below = o.row + kRows;
  const int right = o.column + kColumns;
  EXPECT_TRUE(region_is_blank(term, Region{{1, 1}, term.columns(), o.row - 1}));
  EXPECT_TRUE(region_is_blank(term, Region{{1, below}, term.columns(), term.rows() - below + 1}));
  EXPECT_TRUE(region_is_blank(term, Region{{1, o.row}, o.column - 1, kRows}));
  EXPECT_TRUE(region_is_blank(term, Region{{right, o.row}, term.columns() - right + 1, kRows}));
}

// The frames of the brand menu and model browser, block letters, dotless ı,
// every colour on every background, and the bottom-right cell.
class FixedDrawing : public ::testing::TestWithParam<bool> {};

TEST_P(FixedDrawing, TerminalShowsEachStep) {
  Console& c = console();
  Screen screen(80, 25, GetParam() ? xterm_with_colour_erase() : xterm_capabilities());
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"clear in white on cyan",
       [] {
         renk(11, 15);
         clrscr();
       }},
      {"double frame, text with dotless i",
       [&] {
         cerceve(8, 3, 73, 17, 1);
         renk(11, 0);
         write_at(c, 10, 5, "Ana Bellek Miktarı:640 Kbyte");
       }},
      {"model browser frames, one reaching row 25",
       [] {
         renk(9, 15);
         cerceve(4, 1, 33, 25, 1);
         cerceve(47, 9, 76, 18, 2);
       }},
      {"banner of full blocks", [] { demo(); }},
      {"16 text colours on 8 backgrounds",
       [&] {
         for (int background = 0; background < 8; ++background) {
           for (int text = 0; text < 16; ++text) {
             renk(background, text);
             write_at(c, 48 + text, 10 + background, text % 2 ? "█" : "ı");
           }
         }
       }},
      {"bottom-right cell",
       [&] {
         Cells cells = c.cells();
         cells.back() = Cell{0xBC, attribute(4, 14)};
         c.load(cells);
       }},
      {"same text in new colours",
       [&] {
         renk(12, 15);
         write_at(c, 10, 5, "Ana Bellek Miktarı:640 Kbyte");
       }},
      {"clear in grey on black",
       [] {
         renk(0, 7);
         clrscr();
         gotoxy(40, 13);
       }},
  };
  for (const auto& [name, draw] : steps) {
    SCOPED_TRACE(name);
    draw();
    screen.flush(c);
    expect_shows(screen.term, c);
  }
}

INSTANTIATE_TEST_SUITE_P(ColourErase, FixedDrawing, ::testing::Bool());

// How many control sequences CSI <digits and semicolons> <final> the bytes hold.
long count_sequences(const std::string& bytes, char final) {
  const std::regex sequence(std::string("\x1b\\[[0-9;]*") + final);
  return std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), sequence),
                       std::sregex_iterator());
}

// One random drawing operation: a clear, a colour pair, or a text at a random
// place (off-screen places included) of letters, box and block codes, and
// any byte at all, control codes among them.
void random_draw(Console& c, std::mt19937& rng) {
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution(low, high)(rng);
  };
  static constexpr std::uint8_t kNonAscii[] = {0x8D, 0xDB, 0xB3, 0xBA, 0xBB, 0xBC, 0xBF,
                                               0xC0, 0xC4, 0xC8, 0xC9, 0xCD, 0xD9, 0xDA};
  switch (pick(0, 12)) {
    case 0:
      c.clrscr();
      return;
    case 12:  // blanks, as the screens draw between their texts
      c.gotoxy(pick(1, 80), pick(1, 25));
      c.write(std::basic_string<std::uint8_t>(static_cast<std::size_t>(pick(1, 90)), ' '));
      return;
    case 10: {  // an image with one cell changed, as the companion viewer loads
      Cells image = c.cells();
      image[static_cast<std::size_t>(pick(0, kColumns * kRows - 1))] =
          Cell{static_cast<std::uint8_t>(pick('A', 'z')), static_cast<std::uint8_t>(pick(0, 127))};
      c.load(image);
      return;
    }
    case 11:
      c.gotoxy(pick(1, 80), pick(1, 25));
      c.write_keeping_colours(
          std::basic_string<std::uint8_t>(1, static_cast<std::uint8_t>(pick('A', 'z'))));
      return;
    case 1:
    case 2:
      c.textcolor(pick(0, 255));
      c.textbackground(pick(0, 15));
      return;
    default: {
      c.gotoxy(pick(0, 81), pick(0, 26));
      std::basic_string<std::uint8_t> codes;
      for (int n = pick(1, 30); n > 0; --n) {
        const int kind = pick(0, 9);
        codes.push_back(kind < 6   ? static_cast<std::uint8_t>(pick('A', 'z'))
                        : kind < 9 ? kNonAscii[pick(0, 13)]
                                   : static_cast<std::uint8_t>(pick(0, 255)));
      }
      c.write(codes);
    }
  }
}

struct DrawCase {
  TermSize size;
  bool colour_erase;
  bool row_moves = false;  // the terminal moves along a row too (CUF, HPA)
  bool repeats = false;    // the terminal repeats the character before (REP)
};

class RandomDraws : public ::testing::TestWithParam<DrawCase> {};

TEST_P(RandomDraws, TerminalFollowsTheConsole) {
  std::mt19937 rng(857);
  Console c;
  const DrawCase& k = GetParam();
  Capabilities caps = k.colour_erase ? xterm_with_colour_erase() : xterm_capabilities();
  if (k.row_moves) caps.row_moves = xterm_row_moves();
  if (k.repeats) caps.repeat = xterm_repeat();
  Screen screen(k.size.columns, k.size.rows, caps);
  unsigned bells = 0;
  long erases = 0;
  long row_moves = 0;
  long repeats = 0;
  for (int draw = 0; draw < 400; ++draw) {
    random_draw(c, rng);
    if (rng() % 4 != 0 && draw != 399) continue;
    SCOPED_TRACE("after draw " + std::to_string(draw));
    const unsigned term_bells = screen.term.bells();
    const std::string bytes = screen.flush(c);
    erases += count_sequences(bytes, 'X') + count_sequences(bytes, 'K');
    row_moves += count_sequences(bytes, 'C') + count_sequences(bytes, 'G');
    repeats += count_sequences(bytes, 'b');
    expect_shows(screen.term, c);
    EXPECT_EQ(screen.term.bells() - term_bells, c.bells() != bells ? 1u : 0u);
    bells = c.bells();
    if (HasFailure()) return;
  }
  // The draws did put the erases and the moves along a row to the test.
  EXPECT_EQ(erases > 0, k.colour_erase) << erases << " erases";
  EXPECT_EQ(row_moves > 0, k.row_moves) << row_moves << " moves along a row";
  EXPECT_EQ(repeats > 0, k.repeats) << repeats << " repeats";
}

// With and without erasing in colour: on the screen's own size (a clear and
// erases to the margin), one column wider (erases that must stop at the
// screen's edge) and on a large terminal.
INSTANTIATE_TEST_SUITE_P(Sizes, RandomDraws,
                         ::testing::Values(DrawCase{{80, 25}, false}, DrawCase{{123, 41}, false},
                                           DrawCase{{80, 25}, true}, DrawCase{{81, 25}, true},
                                           DrawCase{{123, 41}, true},
                                           DrawCase{{80, 25}, true, true},
                                           DrawCase{{123, 41}, false, true},
                                           DrawCase{{80, 25}, false, false, true},
                                           DrawCase{{123, 41}, true, true, true}));

Console colourful_console() {
  Console c;
  c.textbackground(3);
  c.clrscr();
  c.textcolor(14);
  for (int y = 1; y <= kRows; ++y) write_at(c, y * 2, y, "ı█═ row " + std::to_string(y));
  c.gotoxy(7, 9);
  return c;
}

// The window grows, shrinks below the screen, vanishes and comes back.
// A cell that changes is found wherever it lies in its row, however little
// of it changes (its code's top bit, one colour bit); a change of the blink
// bit alone, which no terminal is shown, sends nothing.
TEST(PresenterOnEmulator, EveryChangedCellOfARowIsFound) {
  struct Case {
    const char* name;
    int column;
    Cell to;  // over 'I' in white on blue
    bool sends;
  };
  const Case cases[] = {
      {"a code's top bit, first column", 1, {0xC9, 0x1F}, true},
      {"a code's top bit, inside four cells", 7, {0xC9, 0x1F}, true},
      {"a code's top bit, last column", 80, {0xC9, 0x1F}, true},
      {"a background bit", 42, {'I', 0x5F}, true},
      {"a text colour bit", 79, {'I', 0x1E}, true},
      {"the blink bit alone", 43, {'I', 0x9F}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Cells image{};
    image.fill(Cell{'I', 0x1F});
    Console c;
    c.load(image);
    Screen screen(80, 25);
    screen.flush(c);
    image[static_cast<std::size_t>(2 * kColumns + k.column - 1)] = k.to;
    c.load(image);
    EXPECT_EQ(!screen.flush(c).empty(), k.sends);
    expect_shows(screen.term, c);
  }
}

TEST(PresenterOnEmulator, SurvivesEverySize) {
  const Console c = colourful_console();
  Screen screen(80, 25);
  struct Case {
    TermSize size;
    bool fits;
  };
  const Case cases[] = {
      {{80, 25}, true}, {{120, 40}, true}, {{60, 20}, false}, {{80, 24}, false}, {{1, 1}, false},
      {{0, 0}, false},  {{80, 0}, false},  {{80, 25}, true},  {{81, 26}, true},
  };
  for (const Case& k : cases) {
    const std::string size = std::to_string(k.size.columns) + "×" + std::to_string(k.size.rows);
    SCOPED_TRACE(size);
    if (k.size.columns == 0 || k.size.rows == 0) {
      EXPECT_EQ(screen.presenter.frame(c, k.size), "");
      continue;
    }
    screen.term.resize(k.size.columns, k.size.rows);
    screen.flush(c);
    if (k.fits) {
      expect_shows(screen.term, c);
      continue;
    }
    // A notice on a cleared terminal, sent once for this size.
    const int notice_row = (k.size.rows + 1) / 2;
    const std::string notice = screen.term.row_text(notice_row);
    if (k.size.columns >= 20) {
      EXPECT_NE(notice.find("80×25"), std::string::npos) << notice;
      EXPECT_NE(notice.find(size), std::string::npos) << notice;
    } else {
      EXPECT_NE(notice, std::string(static_cast<std::size_t>(k.size.columns), ' '));
    }
    EXPECT_TRUE(region_is_blank(screen.term, Region{{1, 1}, k.size.columns, notice_row - 1}));
    EXPECT_TRUE(region_is_blank(
        screen.term, Region{{1, notice_row + 1}, k.size.columns, k.size.rows - notice_row}));
    EXPECT_EQ(screen.presenter.frame(c, k.size), "");
  }
}

// The row named as the last one drawn holds the frame's last visible row, and
// everything below it is blank: the line after it is free for what follows.
TEST(PresenterOnEmulator, LastRowDrawnIsTheBottomOfWhatTheFrameShows) {
  const Console c = colourful_console();
  struct Case {
    TermSize size;
    std::string_view last_text;  // what that row shows
  };
  const Case cases[] = {
      {{80, 25}, "row 25"}, {{100, 30}, "row 25"}, {{81, 26}, "row 25"}, {{120, 41}, "row 25"},
      {{60, 20}, "80×25"},  {{80, 24}, "80×25"},   {{21, 1}, "80×25"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.size.columns) + "x" + std::to_string(k.size.rows));
    Screen screen(k.size.columns, k.size.rows);
    screen.flush(c);
    const int last = last_row_drawn(k.size);
    ASSERT_GE(last, 1);
    ASSERT_LE(last, k.size.rows);
    EXPECT_NE(screen.term.row_text(last).find(k.last_text), std::string::npos)
        << screen.term.row_text(last);
    EXPECT_TRUE(
        region_is_blank(screen.term, Region{{1, last + 1}, k.size.columns, k.size.rows - last}));
  }
  for (const TermSize none : {TermSize{0, 0}, TermSize{80, 0}, TermSize{0, 25}}) {
    EXPECT_EQ(last_row_drawn(none), 0);
  }
}

// Rows of blanks on black look as a terminal's empty lines do: the rows in
// use end above them, or at the cursor, where written text ends.
TEST(Presenter, LastRowInUseEndsAboveTheBlankRowsOnBlack) {
  struct Case {
    const char* what;
    void (*draw)(Console&);
    int last;
  };
  const Case cases[] = {
      {"cleared on black: the cursor's row", [](Console&) {}, 1},
      {"text on row 14, the cursor after it",
       [](Console& c) {
         c.gotoxy(10, 14);
         c.write(to_cells("Yardimci dosyalar"));
       },
       14},
      {"text on row 14, the cursor lower",
       [](Console& c) {
         c.gotoxy(10, 14);
         c.write(to_cells("x"));
         c.gotoxy(1, 20);
       },
       20},
      {"cleared in cyan",
       [](Console& c) {
         c.textbackground(3);
         c.clrscr();
       },
       25},
      {"blinking blanks on black are blank",
       [](Console& c) {
         c.textcolor(0x87);
         c.gotoxy(1, 22);
         c.write(to_cells("   "));
         c.gotoxy(1, 3);
       },
       3},
      {"a line character on black",
       [](Console& c) {
         c.gotoxy(5, 24);
         c.put(0xC4);
         c.gotoxy(1, 1);
       },
       24},
  };
  for (const Case& k : cases) {
    Console c;
    k.draw(c);
    EXPECT_EQ(last_row_in_use(c), k.last) << k.what;
  }
  // The picture's first rows in use, wherever the screen stands.
  EXPECT_EQ(last_row_drawn({80, 25}, 14), 14);
  EXPECT_EQ(last_row_drawn({100, 30}, 14), 16);
  EXPECT_EQ(last_row_drawn({60, 20}, 14), last_row_drawn({60, 20}));
}

// After an outside command the terminal may show anything in any colours and
// modes; invalidate() makes the next frame put all of it right.
TEST(PresenterOnEmulator, InvalidateRepaintsOverForeignOutput) {
  const Console c = colourful_console();
  Screen screen(100, 30);
  screen.flush(c);
  screen.term.feed("\x1b[1;4;7;31;45mforeign output\r\n\x1b[2;2H\x1b[0;44m\x1b[K\x1b[10;10Hmore");
  screen.presenter.invalidate();
  screen.flush(c);
  expect_shows(screen.term, c);
}

// Some terminals draw box characters two cells wide. One is simulated by
// sending a full-width character for ═; every run and the cursor must still
// land in their own columns.
TEST(PresenterOnEmulator, BoxCharactersDrawnWideShiftNothingElse) {
  const auto widen = [](const std::string& bytes) {
    return std::regex_replace(bytes, std::regex("\xE2\x95\x90"), "\xEF\xBC\x9D");  // ═ → ＝
  };
  Console c;
  Screen screen(80, 25);
  write_at(c, 5, 3, "══════════");
  write_at(c, 30, 20, "abc");
  screen.term.feed(widen(screen.presenter.frame(c, {80, 25})));
  EXPECT_EQ(screen.term.row_text(20).substr(29, 3), "abc");

  // A changed box and a changed letter three cells on: the letter needs its
  // own move, though the gap is short.
  write_at(c, 40, 3, "═");
  write_at(c, 43, 3, "y");
  screen.term.feed(widen(screen.presenter.frame(c, {80, 25})));
  EXPECT_EQ(screen.term.cell({43, 3}).ch, U'y');
  EXPECT_EQ(screen.term.cursor(), (Position{44, 3}));

  // The cursor after a box is placed again, not assumed.
  write_at(c, 50, 3, "═");
  screen.term.feed(widen(screen.presenter.frame(c, {80, 25})));
  EXPECT_EQ(screen.term.cursor(), (Position{51, 3}));
}

// ---- What is sent ----

TEST(PresenterBytes, NothingChangedSendsNothing) {
  Console c = colourful_console();
  Presenter presenter;
  ASSERT_NE(presenter.frame(c, {80, 25}), "");
  EXPECT_EQ(presenter.frame(c, {80, 25}), "");
  // The same cell rewritten as it was, and the cursor back where it stood.
  write_at(c, 2, 1, "ı");
  c.gotoxy(7, 9);
  EXPECT_EQ(presenter.frame(c, {80, 25}), "");
}

TEST(PresenterBytes, OneChangedCellCostsOneMoveAndTheCharacter) {
  struct Case {
    TermSize size;
    int background;
    int text;
    std::string expected;
  };
  const Case cases[] = {
      {{80, 25}, 0, 7, "\x1b[5;10HA"},
      {{80, 25}, 1, 15, "\x1b[5;10H\x1b[97;44mA"},
      {{80, 25}, 6, 12, "\x1b[5;10H\x1b[91;43mA"},
      {{80, 25}, 4, 1, "\x1b[5;10H\x1b[34;41mA"},
      {{120, 40}, 0, 7, "\x1b[12;30HA"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.expected.substr(1));
    Console c;
    Presenter presenter;
    presenter.frame(c, k.size);
    c.textbackground(k.background);
    c.textcolor(k.text);
    write_at(c, 10, 5, "A");  // leaves the console's cursor right after it
    EXPECT_EQ(presenter.frame(c, k.size), k.expected);
  }
}

// Two changed cells in a row: a gap of plain text in the pen's colours that
// is shorter than a move is rewritten, anything else is jumped over.
TEST(PresenterBytes, GapBetweenChangesRewrittenOnlyWhenShorterThanAMove) {
  struct Case {
    const char* name;
    int second_x;
    int gap_text_colour;
    std::string expected;
  };
  const Case cases[] = {
      {"gap of 6, move of 7 bytes", 17, 7, "\x1b[5;10HA......B"},
      {"gap of 7, move of 7 bytes", 18, 7, "\x1b[5;10HA\x1b[5;18HB"},
      {"short gap in other colours", 13, 4, "\x1b[5;10HA\x1b[5;13HB"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Console c;
    c.textcolor(k.gap_text_colour);
    write_at(c, 10, 5, "..........");
    Presenter presenter;
    presenter.frame(c, {80, 25});
    c.textcolor(7);
    write_at(c, 10, 5, "A");
    write_at(c, k.second_x, 5, "B");
    EXPECT_EQ(presenter.frame(c, {80, 25}), k.expected);
  }
}

TEST(PresenterBytes, OneColourChangePerAttributeRun) {
  Console c;
  const auto write_in = [&](int background, int text, std::string_view s) {
    c.textbackground(background);
    c.textcolor(text);
    write_text(c, s);
  };
  write_in(1, 15, "aaa");
  write_in(4, 14, "bbb");
  write_in(1, 15 | 0x80, "ccc");  // blink does not show, so it needs no change
  write_in(1, 15, "ddd");
  c.gotoxy(1, 1);
  Presenter presenter;
  const std::string full = presenter.frame(c, {80, 25});
  // aaa, bbb, ccc with ddd, then the rest of the screen in grey on black.
  EXPECT_EQ(count_sequences(full, 'm'), 4);
  // One move per row, and the cursor's own.
  EXPECT_EQ(count_sequences(full, 'H'), 26);
}

// Blanks of one colour: erased where the terminal erases in colour and that
// is shorter, written out otherwise; never erased without it.
TEST(PresenterBytes, BlankStretchesErasedOnlyInColourAndWhereShorter) {
  struct Case {
    const char* name;
    TermSize size;
    bool colour_erase;
    int x;
    int count;
    std::string expected;
  };
  const Case cases[] = {
      {"to the right margin", {80, 25}, true, 41, 40, "\x1b[5;41H\x1b[44m\x1b[K\x1b[1;1H"},
      {"inside the row", {80, 25}, true, 11, 40, "\x1b[5;11H\x1b[44m\x1b[40X\x1b[1;1H"},
      {"to the screen's edge, not the margin",
       {100, 25},
       true,
       41,
       40,
       "\x1b[5;51H\x1b[44m\x1b[40X\x1b[1;11H"},
      {"too short to gain", {80, 25}, true, 11, 4, "\x1b[5;11H\x1b[44m    \x1b[1;1H"},
      {"no erase in colour",
       {80, 25},
       false,
       41,
       40,
       "\x1b[5;41H\x1b[44m" + std::string(40, ' ') + "\x1b[1;1H"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Console c;
    Presenter presenter(k.colour_erase ? xterm_with_colour_erase() : xterm_capabilities());
    presenter.frame(c, k.size);
    c.textbackground(1);
    write_at(c, k.x, 5, std::string(static_cast<std::size_t>(k.count), ' '));
    c.gotoxy(1, 1);
    EXPECT_EQ(presenter.frame(c, k.size), k.expected);
  }
}

// A screen cleared in one colour goes out as one clear in it; what the clear
// made differs from nothing, so the next change costs only itself.
TEST(PresenterBytes, ScreenClearedInOneColourIsOneClear) {
  Console c;
  Screen screen(80, 25, xterm_with_colour_erase());
  screen.flush(c);
  c.textbackground(1);
  c.clrscr();
  EXPECT_EQ(screen.flush(c), "\x1b[44m\x1b[H\x1b[2J\x1b[1;1H");
  expect_shows(screen.term, c);
  write_at(c, 10, 5, "A");
  EXPECT_EQ(screen.flush(c), "\x1b[5;10HA");
  expect_shows(screen.term, c);
  // Without erasing in colour the same clear is every cell written out.
  Presenter plain;
  c.clrscr();
  const std::string written = plain.frame(c, {80, 25});
  EXPECT_EQ(count_sequences(written, 'J') + count_sequences(written, 'X'), 0);
  EXPECT_GE(written.size(), std::size_t{kColumns} * kRows);
}

// From where the cursor stands the shortest of an absolute move and the
// relative ones: along the row to a column, forward or to its start; down in
// the same column, or from the row's start by newlines. To a row above, a tie,
// or without the relative moves, only the absolute one.
TEST(PresenterBytes, MovesAlongTheRowWhereShorter) {
  struct Case {
    const char* name;
    bool row_moves;
    Position second;  // a second change after A at column 10 of row 5
    Position cursor;  // where the console's cursor is left
    std::string expected;
  };
  const Case cases[] = {
      {"forward in the row", true, {20, 5}, {21, 5}, "\x1b[5;10HA\x1b[9CB"},
      {"back in the row", true, {20, 5}, {3, 5}, "\x1b[5;10HA\x1b[9CB\x1b[3G"},
      {"to another row", true, {30, 6}, {31, 6}, "\x1b[5;10HA\x1b[6;30HB"},
      {"back to the row's start", true, {20, 5}, {1, 5}, "\x1b[5;10HA\x1b[9CB\r"},
      {"to the next row's start", true, {1, 6}, {2, 6}, "\x1b[5;10HA\r\nB"},
      {"two rows down, at the start", true, {1, 7}, {2, 7}, "\x1b[5;10HA\r\n\nB"},
      {"down in the same column", true, {11, 8}, {12, 8}, "\x1b[5;10HA\x1b[3BB"},
      {"two rows down, near the start", true, {3, 7}, {4, 7}, "\x1b[5;10HA\x1b[7;3HB"},
      {"back to a row above", true, {20, 5}, {3, 4}, "\x1b[5;10HA\x1b[9CB\x1b[4;3H"},
      {"without the moves", false, {20, 5}, {3, 5}, "\x1b[5;10HA\x1b[5;20HB\x1b[5;3H"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Capabilities caps = xterm_capabilities();
    if (k.row_moves) caps.row_moves = xterm_row_moves();
    Console c;
    Screen screen(80, 25, caps);
    screen.flush(c);
    write_at(c, 10, 5, "A");
    write_at(c, k.second.column, k.second.row, "B");
    c.gotoxy(k.cursor.column, k.cursor.row);
    EXPECT_EQ(screen.flush(c), k.expected);
    expect_shows(screen.term, c);
  }
}

// A run of one cell over and over goes out as the character and the
// terminal's repeat of it, where that is shorter than writing the copies: in
// UTF-8 a copy of a frame line costs three bytes, of a letter one.
TEST(PresenterBytes, RepeatsACellWhereShorter) {
  struct Case {
    const char* name;
    bool repeats;
    std::string_view text;  // written at column 10 of row 5
    std::string expected;
  };
  const Case cases[] = {
      {"six letters", true, "AAAAAA", "\x1b[5;10HA\x1b[5b"},
      {"four letters: the repeat is no shorter", true, "AAAA", "\x1b[5;10HAAAA"},
      // After a character some terminal draws two cells wide, the column is
      // uncertain: the cursor goes back by an absolute move.
      {"three frame lines", true, "═══", "\x1b[5;10H═\x1b[2b\x1b[5;13H"},
      {"two runs", true, "AAAAAABBBBBB", "\x1b[5;10HA\x1b[5bB\x1b[5b"},
      {"without the repeat", false, "AAAAAA", "\x1b[5;10HAAAAAA"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Capabilities caps = xterm_capabilities();
    if (k.repeats) caps.repeat = xterm_repeat();
    Console c;
    Screen screen(80, 25, caps);
    screen.flush(c);
    write_at(c, 10, 5, k.text);
    EXPECT_EQ(screen.flush(c), k.expected);
    expect_shows(screen.term, c);
  }
}

// Whether to clear first is decided from the cells that differ: a clear in
// the screen's colour pays only where more than a row's worth of cells go
// back to it, however few or many rows they lie on.
TEST(PresenterBytes, ClearFirstOnlyWhereMoreThanARowOfCellsGoBack) {
  struct Case {
    const char* name;
    int cells;
    int rows;  // the cells spread over this many rows, from the left
    bool clears;
  };
  const Case cases[] = {
      {"a row's worth on two rows", 80, 2, false},
      {"one more on two rows", 81, 2, true},
      {"a row's worth on every row", 75, 25, false},
      {"more than a row's worth on every row", 100, 25, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Console c;
    Screen screen(80, 25, xterm_with_colour_erase());
    c.textbackground(1);
    c.clrscr();
    const auto write_cells = [&](std::string_view text) {
      for (int i = 0; i < k.cells; ++i) write_at(c, 1 + i / k.rows, 1 + i % k.rows, text);
      c.gotoxy(1, 1);
    };
    write_cells("X");
    screen.flush(c);
    write_cells(" ");
    const std::string bytes = screen.flush(c);
    EXPECT_EQ(count_sequences(bytes, 'J'), k.clears ? 1 : 0);
    expect_shows(screen.term, c);
  }
}

TEST(PresenterBytes, OneBellPerFrameWithNewRings) {
  Console c;
  Presenter presenter;
  presenter.frame(c, {80, 25});
  c.put(7);
  c.put(7);
  EXPECT_EQ(presenter.frame(c, {80, 25}), "\a");
  EXPECT_EQ(presenter.frame(c, {80, 25}), "");
  c.put(7);
  EXPECT_EQ(presenter.frame(c, {60, 20}).back(), '\a');
}

// ---- Terminals that differ: capability records and character sets ----

// A Linux console as its terminfo entry describes it: eight colours, bold,
// the line-drawing set through SO and SI with a block of its own.
Capabilities linux_capabilities() {
  Capabilities caps = xterm_capabilities();
  caps.colours = ColourSupport::eight;
  for (int i = 8; i < 16; ++i) caps.foreground[i].clear();
  caps.lines = LineDrawing{"\x0e", "\x0f", "\x1b)0", {'q', 'x', 'l', 'k', 'm', 'j', '0'}};
  return caps;
}

void set_attribute(Console& c, int attr) {
  c.textbackground((attr >> 4) & 7);
  c.textcolor((attr & 15) | (attr & 0x80));
}

// What one pen change sends: the bytes between two neighbouring cells
// written in two colour pairs.
std::string pen_change(const Capabilities& caps, int from, int to) {
  Console c;
  Presenter presenter(caps);
  presenter.frame(c, {80, 25});
  c.gotoxy(10, 5);
  set_attribute(c, from);
  write_text(c, "A");
  set_attribute(c, to);
  write_text(c, "B");
  const std::string bytes = presenter.frame(c, {80, 25});
  const std::size_t a = bytes.find('A');
  return bytes.substr(a + 1, bytes.find('B', a) - a - 1);
}

// Only what changes is sent; a reset only where an attribute must go off.
TEST(PresenterPen, SendsOnlyWhatChanges) {
  struct Case {
    const char* name;
    Capabilities caps;
    int from;
    int to;
    std::string expected;
  };
  const Case cases[] = {
      {"16 colours: text only", xterm_capabilities(), attribute(1, 15), attribute(1, 14),
       "\x1b[93m"},
      {"16 colours: background only", xterm_capabilities(), attribute(9, 15), attribute(12, 15),
       "\x1b[41m"},
      {"16 colours: both", xterm_capabilities(), attribute(1, 15), attribute(4, 14), "\x1b[93;41m"},
      {"16 colours: blink alone", xterm_capabilities(), attribute(1, 15), attribute(1, 15) | 0x80,
       ""},
      {"8 colours: to bright", linux_capabilities(), attribute(1, 7), attribute(1, 15), "\x1b[1m"},
      {"8 colours: bright to bright", linux_capabilities(), attribute(1, 9), attribute(1, 12),
       "\x1b[31m"},
      {"8 colours: bright off resets", linux_capabilities(), attribute(1, 15), attribute(1, 7),
       "\x1b[0;37;44m"},
      {"no colour: the highlight", vt100_capabilities(), attribute(9, 15), attribute(12, 15),
       "\x1b[7m"},
      {"no colour: off the highlight", vt100_capabilities(), attribute(12, 15), attribute(9, 15),
       "\x1b[0;1m"},
      {"no colour: same look", vt100_capabilities(), attribute(0, 7), attribute(1, 7), ""},
      {"256: text only", xterm_cube_capabilities(), attribute(1, 15), attribute(1, 14),
       "\x1b[38;5;227m"},
      {"256: background only", xterm_cube_capabilities(), attribute(9, 15), attribute(12, 15),
       "\x1b[48;5;124m"},
      {"256: both", xterm_cube_capabilities(), attribute(1, 15), attribute(4, 14),
       "\x1b[38;5;227;48;5;124m"},
      {"256: blink alone", xterm_cube_capabilities(), attribute(1, 15), attribute(1, 15) | 0x80,
       ""},
      {"direct: text only", xterm_direct_capabilities(), attribute(1, 15), attribute(1, 6),
       "\x1b[38;2;170;85;0m"},
      {"direct: background only", xterm_direct_capabilities(), attribute(0, 7), attribute(1, 7),
       "\x1b[48;2;0;0;170m"},
      // Black and white are fixed entries of 256 exactly, in fewer bytes.
      {"direct: black held by a fixed entry", xterm_direct_capabilities(), attribute(1, 7),
       attribute(0, 7), "\x1b[48;5;16m"},
      {"direct: white held by a fixed entry", xterm_direct_capabilities(), attribute(1, 7),
       attribute(1, 15), "\x1b[38;5;231m"},
      {"direct: both", xterm_direct_capabilities(), attribute(1, 15), attribute(4, 14),
       "\x1b[38;2;255;255;85;48;2;170;0;0m"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(pen_change(k.caps, k.from, k.to), k.expected);
  }
}

// The record's cursor addressing is the one used, and its cost decides
// between a jump and a rewrite.
TEST(PresenterPen, MovesWithTheRecordsCursorAddressing) {
  Capabilities caps = xterm_capabilities();
  caps.cursor = CursorAddress{"<", ",", ">", false, 0};  // column first, counted from 0
  Console c;
  Presenter presenter(caps);
  presenter.frame(c, {80, 25});
  write_at(c, 10, 5, "A");
  write_at(c, 17, 5, "B");  // a gap of 6 costs more than the 6-byte jump
  EXPECT_EQ(presenter.frame(c, {80, 25}), "<9,4>A<16,4>B");
}

// Eight colours: bright text as bold of its base colour, so all 16 text
// colours stay apart on every background.
TEST(PresenterOnEmulator, EightColoursKeepSixteenTextColoursApart) {
  Console c;
  for (int text = 0; text < 16; ++text) {
    set_attribute(c, attribute(1, text));
    write_at(c, 10 + text, 5, "X");
  }
  VtermScreen term(80, 25);
  Presenter presenter(linux_capabilities());
  term.feed(presenter.frame(c, {80, 25}));
  for (int a = 0; a < 16; ++a) {
    const testing::Rendition shown = term.rendition({10 + a, 5});
    EXPECT_EQ(shown.text, a & 7);
    EXPECT_EQ(shown.bold, a >= 8);
    EXPECT_EQ(shown.background, 1);  // blue
  }
}

// The PC's values and their nearest fixed entries of 256, against the
// tables worked out by hand.
TEST(Palette, PcValuesAndTheirNearestFixedEntries) {
  for (int pc = 0; pc < 16; ++pc) {
    SCOPED_TRACE(pc);
    EXPECT_EQ(pc_rgb(pc), testing::kPcRgb[static_cast<std::size_t>(pc)]);
    EXPECT_EQ(nearest_fixed_entry(pc_rgb(pc)),
              testing::kPcNearestEntry[static_cast<std::size_t>(pc)]);
    EXPECT_EQ(fixed_entry_rgb(testing::kPcNearestEntry[static_cast<std::size_t>(pc)]),
              testing::standard_entry_rgb(testing::kPcNearestEntry[static_cast<std::size_t>(pc)]));
  }
  EXPECT_EQ(fixed_entry_rgb(16), (Rgb{0, 0, 0}));
  EXPECT_EQ(fixed_entry_rgb(231), (Rgb{255, 255, 255}));
  EXPECT_EQ(fixed_entry_rgb(232), (Rgb{8, 8, 8}));
  EXPECT_EQ(fixed_entry_rgb(255), (Rgb{238, 238, 238}));
  EXPECT_EQ(fixed_entry_rgb(130), (Rgb{175, 95, 0}));
}

// Every text colour on every background, read back as light from an
// emulator whose palette is another theme: the PC's values exactly with
// direct colour, their nearest fixed entries with 256, the theme's own
// with the terminal's sixteen.
// The nearest entry found without a search, checked against one over all
// 240 fixed entries (the lowest of equally near ones) across the colours.
TEST(Palette, NearestFixedEntryIsTheSearchesOverEveryEntry) {
  std::array<Rgb, 256> entries{};
  for (int index = 16; index <= 255; ++index) entries[index] = fixed_entry_rgb(index);
  const auto searched = [&](Rgb colour) {
    int best = 0;
    int best_distance = 1 << 30;
    for (int index = 16; index <= 255; ++index) {
      const Rgb entry = entries[static_cast<std::size_t>(index)];
      const int red = colour.red - entry.red;
      const int green = colour.green - entry.green;
      const int blue = colour.blue - entry.blue;
      const int distance = red * red + green * green + blue * blue;
      if (distance < best_distance) {
        best = index;
        best_distance = distance;
      }
    }
    return best;
  };
  int differing = 0;
  const auto check = [&](int red, int green, int blue) {
    const Rgb colour{static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                     static_cast<std::uint8_t>(blue)};
    if (nearest_fixed_entry(colour) != searched(colour) && ++differing <= 5) {
      ADD_FAILURE() << "rgb " << red << "," << green << "," << blue << ": "
                    << nearest_fixed_entry(colour) << ", not " << searched(colour);
    }
  };
  for (int red = 0; red <= 255; red += 5) {
    for (int green = 0; green <= 255; green += 5) {
      for (int blue = 0; blue <= 255; blue += 5) check(red, green, blue);
    }
  }
  // Every grey and the colours just off it, where two greys of the ramp
  // stand as near (13,13,13 between 8 and 18).
  for (int grey = 0; grey <= 254; ++grey) {
    check(grey, grey, grey);
    check(grey, grey, grey + 1);
    check(grey, grey + 1, grey + 1);
  }
  EXPECT_EQ(differing, 0);
}

TEST(PresenterOnEmulator, ColoursShowAsThePcsWhateverTheTheme) {
  struct Case {
    const char* name;
    Capabilities caps;
    std::function<Rgb(int)> seen;  // the light of PC colour n
  };
  const Case cases[] = {
      {"direct", xterm_direct_capabilities(), [](int pc) { return testing::kPcRgb[pc]; }},
      {"256", xterm_cube_capabilities(),
       [](int pc) { return fixed_entry_rgb(testing::kPcNearestEntry[pc]); }},
      {"terminal's 16", xterm_capabilities(),
       [](int pc) { return testing::kOtherTheme[pc_colour_of_ansi(pc)]; }},
  };
  Console c;
  for (int background = 0; background < 8; ++background) {
    for (int text = 0; text < 16; ++text) {
      set_attribute(c, attribute(background, text));
      write_at(c, 10 + text, 5 + background, "X");
    }
  }
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    VtermScreen term(80, 25);
    term.set_theme(testing::kOtherTheme);
    Presenter presenter(k.caps);
    term.feed(presenter.frame(c, {80, 25}));
    EXPECT_TRUE(shows_console(term, c));
    for (int background = 0; background < 8; ++background) {
      for (int text = 0; text < 16; ++text) {
        const Position at{10 + text, 5 + background};
        EXPECT_EQ(term.text_rgb(at), k.seen(text)) << at;
        EXPECT_EQ(term.background_rgb(at), k.seen(background)) << at;
      }
    }
  }
}

// Cells whose rows tell apart: row y holds its number and letters, the
// last two cells `last` on cyan (loaded, as the console's own writing would
// scroll at the bottom-right cell).
Cells numbered_rows(std::string_view last = "YZ") {
  Cells cells{};
  for (int y = 1; y <= kRows; ++y) {
    const std::string text =
        "row " + std::to_string(y) + std::string(80, static_cast<char>('a' + y));
    for (int x = 1; x <= kColumns; ++x) {
      cells[static_cast<std::size_t>((y - 1) * kColumns + x - 1)] = Cell{
          static_cast<std::uint8_t>(text[static_cast<std::size_t>(x - 1)]), attribute(y % 8, 15)};
    }
  }
  for (std::size_t i = 0; i < 2; ++i) {
    cells[cells.size() - 2 + i] = Cell{static_cast<std::uint8_t>(last[i]), attribute(3, 0)};
  }
  return cells;
}

// Terminals with autowrap and without xenl or rmam (ansi, cons25, pcansi,
// sun) wrap as soon as the last column is written: on the last row the
// whole picture would scroll. With ich1 or ich the last cell is pushed into
// place; without, it is left out. Drawn whole and after a change there.
TEST(PresenterOnEmulator, TerminalsThatWrapAtOnceScrollNoRow) {
  struct Case {
    const char* name;
    std::string insert;
    bool last_cell_drawn;
  };
  const Case cases[] = {
      {"ich1", "\x1b[@", true},
      {"ich of 1", "\x1b[1@", true},
      {"no insert", "", false},
  };
  for (const Case& k : cases) {
    for (const bool repeats : {false, true}) {
      SCOPED_TRACE(std::string(k.name) + (repeats ? ", repeats" : ""));
      Capabilities caps = xterm_capabilities();
      caps.autowrap_off = caps.autowrap_on = "";
      caps.wraps_at_once = true;
      caps.insert_character = k.insert;
      if (repeats) caps.repeat = xterm_repeat();
      Presenter presenter(caps);
      VtermScreen term(kColumns, kRows, "UTF-8", testing::Margins::wrap_at_once);
      Console c;
      // "zz": the last row's own letter up to its end, which a repeat must
      // stop short of.
      for (const std::string_view last : {"YZ", "12", "zz"}) {
        c.load(numbered_rows(last));
        c.gotoxy(5, 5);
        term.feed(presenter.frame(c, {kColumns, kRows}));
        std::vector<testing::ShownCell> expected = testing::shown_cells(c);
        if (!k.last_cell_drawn) expected.back() = testing::kBlank;
        EXPECT_TRUE(region_shows(term, Region{{1, 1}, kColumns, kRows}, expected)) << last;
        EXPECT_EQ(term.cursor(), (Position{5, 5}));
      }
    }
  }
}

// The emulator really wraps at once: a presenter that takes autowrap for
// off loses the top row there.
TEST(PresenterOnEmulator, TheEmulatorWrapsAtOnceAsThoseTerminalsDo) {
  Capabilities caps = xterm_capabilities();
  caps.autowrap_off = caps.autowrap_on = "";
  Presenter presenter(caps);
  VtermScreen term(kColumns, kRows, "UTF-8", testing::Margins::wrap_at_once);
  Console c;
  c.load(numbered_rows());
  term.feed(presenter.frame(c, {kColumns, kRows}));
  EXPECT_TRUE(term.row_text(1).starts_with("row 2")) << term.row_text(1);
  // With autowrap switched off the last cell stays put.
  VtermScreen off(kColumns, kRows, "UTF-8", testing::Margins::wrap_at_once);
  off.feed("\x1b[?7l");
  off.feed(Presenter().frame(c, {kColumns, kRows}));
  EXPECT_TRUE(shows_console(off, c));
}

// How the screens' characters show on a terminal whose set is not UTF-8.
struct Shown {
  char32_t ch;
  bool reversed = false;
};
struct CharacterCase {
  std::string_view utf8;  // as the program writes it
  Shown latin5;           // on an ISO-8859-9 terminal
  Shown latin1;           // on an ISO-8859-1 terminal
  Shown ascii;            // on a plain ASCII terminal
};
constexpr Shown kBlockShown{U' ', true};
const CharacterCase kCharacters[] = {
    {"A", {U'A'}, {U'A'}, {U'A'}},
    {"ı", {U'ı'}, {U'i'}, {U'i'}},
    {"İ", {U'İ'}, {U'I'}, {U'I'}},
    {"ş", {U'ş'}, {U's'}, {U's'}},
    {"Ğ", {U'Ğ'}, {U'G'}, {U'G'}},
    {"ç", {U'ç'}, {U'ç'}, {U'c'}},
    {"ö", {U'ö'}, {U'ö'}, {U'o'}},
    {"Ü", {U'Ü'}, {U'Ü'}, {U'U'}},
    {"█", kBlockShown, kBlockShown, kBlockShown},
    {"─", {U'─'}, {U'─'}, {U'─'}},
    {"│", {U'│'}, {U'│'}, {U'│'}},
    {"┌", {U'┌'}, {U'┌'}, {U'┌'}},
    {"┐", {U'┐'}, {U'┐'}, {U'┐'}},
    {"└", {U'└'}, {U'└'}, {U'└'}},
    {"┘", {U'┘'}, {U'┘'}, {U'┘'}},
    {"═", {U'─'}, {U'─'}, {U'─'}},
    {"║", {U'│'}, {U'│'}, {U'│'}},
    {"╔", {U'┌'}, {U'┌'}, {U'┌'}},
    {"╗", {U'┐'}, {U'┐'}, {U'┐'}},
    {"╚", {U'└'}, {U'└'}, {U'└'}},
    {"╝", {U'┘'}, {U'┘'}, {U'┘'}},
    {"╠", {U'├'}, {U'├'}, {U'├'}},
    {"┤", {U'┤'}, {U'┤'}, {U'┤'}},
    {"╩", {U'┴'}, {U'┴'}, {U'┴'}},
    {"┬", {U'┬'}, {U'┬'}, {U'┬'}},
    {"╬", {U'┼'}, {U'┼'}, {U'┼'}},
    {"▀", kBlockShown, kBlockShown, kBlockShown},  // a whole cell of ink, no scan line
    {"▄", kBlockShown, kBlockShown, kBlockShown},
    {"▒", {U'▒'}, {U'▒'}, {U'▒'}},
};

struct CharsetCase {
  const char* name;
  std::string charset;  // as iconv names it
  Capabilities caps;
  Shown CharacterCase::*column;      // what the set shows of each character
  testing::Rendition yellow_on_red;  // how the terminal shows that pair
};

// Yellow on red as a terminal with colours and one without show it: without,
// bright is bold and the red background of the highlights is reverse video.
constexpr testing::Rendition kInColour{14, 4, false, false, false};
constexpr testing::Rendition kWithoutColour{testing::kDefaultColour, testing::kDefaultColour, true,
                                            true, false};

void PrintTo(const CharsetCase& k, std::ostream* out) {
  *out << k.name;
}

class OnSingleByteTerminal : public ::testing::TestWithParam<CharsetCase> {};

// Every character at its place in its colours, letters in the set's own
// bytes or plain, frames from the line-drawing set, blocks as reverse-video
// spaces; no byte of 0x80 or above but the set's own characters.
TEST_P(OnSingleByteTerminal, ShowsEveryCharacterThroughTheSet) {
  const CharsetCase& k = GetParam();
  Console c;
  set_attribute(c, attribute(4, 14));
  c.clrscr();
  for (std::size_t i = 0; i < std::size(kCharacters); ++i) {
    write_at(c, 3 + 2 * static_cast<int>(i), 4, kCharacters[i].utf8);
  }
  set_attribute(c, attribute(1, 15));
  write_at(c, 3, 6, "TAVELİN ══ için █ şu an");
  VtermScreen term(80, 25, k.charset);
  term.feed(enter_sequence(k.caps, true));
  Presenter presenter(k.caps, single_byte_charset(k.charset));
  term.feed(presenter.frame(c, {80, 25}));
  for (std::size_t i = 0; i < std::size(kCharacters); ++i) {
    SCOPED_TRACE(std::string(kCharacters[i].utf8));
    const Shown& want = kCharacters[i].*k.column;
    const Position at{3 + 2 * static_cast<int>(i), 4};
    EXPECT_EQ(term.cell(at).ch, want.ch);
    testing::Rendition rendition = k.yellow_on_red;
    rendition.reverse = rendition.reverse != want.reversed;
    EXPECT_EQ(term.rendition(at), rendition);
  }
  EXPECT_EQ(term.row_text(6).substr(0, 3), "  T");
  EXPECT_EQ(term.foreign_bytes(), 0u);
  EXPECT_EQ(term.cursor(), (Position{c.wherex(), c.wherey()}));
}

INSTANTIATE_TEST_SUITE_P(
    Sets, OnSingleByteTerminal,
    ::testing::Values(CharsetCase{"Latin5OnXterm", "ISO-8859-9", xterm_capabilities(),
                                  &CharacterCase::latin5, kInColour},
                      CharsetCase{"Latin5OnVt100", "ISO-8859-9", vt100_capabilities(),
                                  &CharacterCase::latin5, kWithoutColour},
                      CharsetCase{"AsciiOnXterm", "ANSI_X3.4-1968", xterm_capabilities(),
                                  &CharacterCase::ascii, kInColour},
                      CharsetCase{"Latin1OnVt100", "ISO-8859-1", vt100_capabilities(),
                                  &CharacterCase::latin1, kWithoutColour}),
    [](const ::testing::TestParamInfo<CharsetCase>& param) {
      return std::string(param.param.name);
    });

// Whatever the cells hold, every code page 857 code among them: a single-byte
// terminal gets no byte of 0x80 or above that its set does not show as a
// character, and an ASCII one none at all.
TEST(PresenterBytes, OnlyTheSetsOwnBytesForEveryCode) {
  Console c;
  for (int code = 0; code < 256; ++code) {
    c.gotoxy(1 + code % 64, 1 + code / 64);
    c.put(static_cast<std::uint8_t>(code));
  }
  for (const std::string charset : {"ISO-8859-9", "ISO-8859-1", "ANSI_X3.4-1968"}) {
    SCOPED_TRACE(charset);
    for (const Capabilities& caps : {xterm_capabilities(), vt100_capabilities()}) {
      Presenter presenter(caps, single_byte_charset(charset));
      const std::string bytes = presenter.frame(c, {80, 25});
      VtermScreen term(80, 25, charset);
      term.feed(bytes);
      EXPECT_EQ(term.foreign_bytes(), 0u);
      const bool any_high = std::any_of(
          bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; });
      EXPECT_EQ(any_high, charset != "ANSI_X3.4-1968");
    }
  }
}

// The blocks, full and half: from the set's own characters where it has
// them (code page 850), else a whole cell in the text colour, with the
// line-drawing set or without; a terminal without reverse video gets the
// plain stand-in or the line-drawing set's block, never a scan line.
TEST(PresenterOnEmulator, BlocksFromTheSetOrWholeCellsOfInk) {
  struct Case {
    const char* what;
    const char* charset;
    Capabilities caps;
    Shown upper, lower, full;
  };
  Capabilities no_line_set = xterm_capabilities();
  no_line_set.lines = {};
  Capabilities no_reverse = linux_capabilities();
  no_reverse.reverse.clear();
  const Case cases[] = {
      {"code page 850", "CP850", xterm_capabilities(), {U'▀'}, {U'▄'}, {U'█'}},
      {"latin-5", "ISO-8859-9", xterm_capabilities(), kBlockShown, kBlockShown, kBlockShown},
      {"latin-5 without a line-drawing set", "ISO-8859-9", no_line_set, kBlockShown, kBlockShown,
       kBlockShown},
      {"ASCII", "ANSI_X3.4-1968", xterm_capabilities(), kBlockShown, kBlockShown, kBlockShown},
      {"a set with a block of its own", "ISO-8859-9", linux_capabilities(), kBlockShown,
       kBlockShown, kBlockShown},
      // The block's byte of the Linux console's set, which this emulator's
      // DEC set shows as the byte itself.
      {"no reverse video", "ISO-8859-9", no_reverse, {U'#'}, {U'#'}, {U'0'}},
  };
  Console c;
  set_attribute(c, attribute(3, 1));
  write_at(c, 10, 5, "▀▄█");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    VtermScreen term(80, 25, k.charset);
    term.feed(enter_sequence(k.caps, true));
    term.feed(Presenter(k.caps, single_byte_charset(k.charset)).frame(c, {80, 25}));
    const Shown wanted[] = {k.upper, k.lower, k.full};
    for (int i = 0; i < 3; ++i) {
      const Position at{10 + i, 5};
      EXPECT_EQ(term.cell(at).ch, wanted[i].ch) << "cell " << i;
      EXPECT_EQ(term.rendition(at).reverse, wanted[i].reversed) << "cell " << i;
    }
    EXPECT_EQ(term.foreign_bytes(), 0u);
  }
}

// Where the terminal's line-drawing set has a block of its own, the block is
// still a reverse-video space: behind a converter its byte can show as a
// digit.
TEST(PresenterBytes, BlockIsAReverseSpaceWhereTheLineDrawingSetHasOne) {
  Console c;
  Presenter presenter(linux_capabilities(), single_byte_charset("ISO-8859-9"));
  presenter.frame(c, {80, 25});
  set_attribute(c, attribute(1, 15));
  write_at(c, 10, 5, "█║ı");
  // The first frame left grey text on black: bright is bold, then blue; the
  // block is the same pen reversed.
  EXPECT_EQ(presenter.frame(c, {80, 25}),
            "\x1b[5;10H\x1b[1;7;44m \x1b[0;1;37;44m\x0e"
            "x\x0f\xfd");
}

// The too-small notice in the terminal's set (the source's English: no
// catalogue is found for a test program).
TEST(PresenterBytes, NoticeInTheTerminalsSet) {
  struct Case {
    std::string charset;
    std::string expected;
  };
  const Case cases[] = {
      {"UTF-8",
       "TAVELIN needs a window of at least 80×25; it is 100×24 now; keys do nothing, Ctrl-C "
       "quits"},
      {"ISO-8859-9",
       "TAVELIN needs a window of at least 80\xd7"
       "25; it is 100\xd7"
       "24 now; keys do nothing, Ctrl-C quits"},
      {"ANSI_X3.4-1968",
       "TAVELIN needs a window of at least 80x25; it is 100x24 now; keys do nothing, Ctrl-C "
       "quits"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.charset);
    const Charset charset = k.charset == "UTF-8" ? utf8_charset() : single_byte_charset(k.charset);
    Presenter presenter(xterm_capabilities(), charset);
    const std::string bytes = presenter.frame(Console{}, {100, 24});
    EXPECT_NE(bytes.find(k.expected), std::string::npos) << bytes;
  }
}

// The presenter looks again only at the rows a console changed since it
// last showed that console; any other console, a copy that has since gone
// its own way among them, is compared whole.
TEST(PresenterRows, AConsoleNotFollowedIsComparedWhole) {
  Console shown = colourful_console();
  const Console copy = shown;  // the same cells, changed apart from here on
  Screen screen(80, 25);
  screen.flush(shown);
  write_at(shown, 1, 1, "changed after the copy");
  screen.flush(shown);
  expect_shows(screen.term, shown);
  screen.flush(copy);
  expect_shows(screen.term, copy);

  Console fresh;  // its revisions start again from zero
  write_at(fresh, 5, 20, "fresh");
  screen.flush(fresh);
  expect_shows(screen.term, fresh);
}

}  // namespace
}  // namespace tavelin
