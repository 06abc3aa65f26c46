// A real terminal emulator (libvterm) for tests: feed it the bytes a program
// sends to its terminal, then read back what a user would see, cell by cell,
// in the console model's own terms (characters and PC colour numbers).
//
//   tavelin::testing::VtermScreen term(80, 25);
//   term.feed(presenter.frame(console, {80, 25}));
//   EXPECT_TRUE(shows_console(term, console));
//
// For a whole program, feed it what the program writes to the master side of
// its pseudo-terminal, with the emulator sized like the pseudo-terminal.
// Positions are 1-based (column, row), as on the console.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "screen/console.h"
#include "terminal/palette.h"

namespace tavelin::testing {

// Colour numbers that are not one of the 16 PC colours.
inline constexpr int kDefaultColour = -1;  // the terminal's default foreground or background
inline constexpr int kOtherColour = -2;    // any colour outside the 16-colour palette

// The PC's sixteen colours as light (PC numbers: blue in bit 0), and the
// entries of the 256-colour set's fixed part nearest to each, worked out by
// hand from the cube's levels 0, 95, 135, 175, 215, 255 and the greys 8 + 10n.
inline constexpr std::array<Rgb, 16> kPcRgb = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};
inline constexpr std::array<int, 16> kPcNearestEntry = {16,  19, 34, 37, 124, 127, 130, 248,
                                                        240, 63, 83, 87, 203, 207, 227, 231};

// The standard value of entry 16–255 of the 256 colours, as xterm and the
// emulators after it show it (libvterm's own grey ramp differs).
Rgb standard_entry_rgb(int index);

// A terminal theme far from the PC's: what the sixteen palette entries show
// (by ANSI number) in an emulator whose user chose other hues.
extern const std::array<Rgb, 16> kOtherTheme;

// How the terminal takes the last column: autowrap off (as the program sets
// it where it can), or on and wrapping at once, as terminals without xenl
// do (ansi, pcansi, cons25, sun): a character written into the last column
// moves the cursor to the next line, and on the last line scrolls.
enum class Margins { autowrap_off, wrap_at_once };

// One cell as the terminal shows it.
struct ShownCell {
  char32_t ch = U' ';  // an erased cell reads as a space
  // PC colour 0–15: a palette entry 0–15, or the PC's own value sent
  // exactly or as its nearest fixed entry of 256.
  int text = kDefaultColour;
  int background = kDefaultColour;  // PC colour 0–7; 8–15 if the terminal was sent a bright one
  bool styled = false;              // bold, underline, italic, blink, reverse or strike is on
  friend bool operator==(const ShownCell&, const ShownCell&) = default;
};

// A blank cell in the terminal's default colours.
inline constexpr ShownCell kBlank{};

struct Position {
  int column = 1;
  int row = 1;
  friend bool operator==(const Position&, const Position&) = default;
};

// Readable forms for test messages.
std::ostream& operator<<(std::ostream& out, const ShownCell& cell);
std::ostream& operator<<(std::ostream& out, const Position& at);

// A rectangle of cells: top-left corner and size.
struct Region {
  Position origin;
  int columns = 0;
  int rows = 0;
};

// How a cell is drawn, attribute by attribute.
struct Rendition {
  int text = kDefaultColour;
  int background = kDefaultColour;
  bool bold = false;
  bool reverse = false;
  bool underline = false;
  friend bool operator==(const Rendition&, const Rendition&) = default;
};

// A libvterm terminal, at least 1x1, autowrap off (as the program runs its
// terminal) or wrapping at once, everything else at its power-on defaults. It speaks UTF-8, or a
// single-byte character set named as iconv names it ("ISO-8859-9",
// "ANSI_X3.4-1968"): then each byte of 0xA0 or above shows as that set's
// character, as on a terminal set to it, and the DEC line-drawing set works
// as ever. Not copyable: the emulator calls back into it.
class VtermScreen {
 public:
  VtermScreen(int columns, int rows, const std::string& charset = "UTF-8",
              Margins margins = Margins::autowrap_off);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  // Bytes as the terminal receives them; sequences and UTF-8 characters may
  // be split across calls.
  void feed(std::string_view bytes);
  // The window changes size; the emulator keeps what it can, as terminals do.
  void resize(int columns, int rows);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  ShownCell cell(Position at) const;
  Rendition rendition(Position at) const;
  // The colours a user sees in a cell, whatever the colour was sent as:
  // palette entries 0–15 as the theme has them, 16–255 as the standard
  // cube and ramp, 24-bit values as they are, the default colours as the
  // theme's default text and background.
  Rgb text_rgb(Position at) const;
  Rgb background_rgb(Position at) const;
  // Gives palette entries 0–15 (by ANSI number) other values.
  void set_theme(const std::array<Rgb, 16>& theme);
  // Bytes of 0x80 or above received that a single-byte set shows as no
  // character (C1 controls, holes of the set; any such byte for ASCII).
  std::size_t foreign_bytes() const { return foreign_bytes_; }
  Position cursor() const;
  bool cursor_visible() const { return cursor_visible_; }
  // How many BEL the terminal has received.
  unsigned bells() const { return bells_; }
  // The characters of one row as UTF-8, trailing blanks included.
  std::string row_text(int row) const;

 private:
  struct Emulator;
  std::unique_ptr<Emulator> emulator_;
  // The first bytes of a UTF-8 character that the last feed ended in. They
  // wait for the rest: libvterm loses a character whose lead byte ends one
  // write after plain ASCII.
  std::string held_back_;
  // For a single-byte set: the character of each byte of 0x80 or above, 0
  // where it has none; empty for UTF-8.
  std::vector<char32_t> high_bytes_;
  std::size_t foreign_bytes_ = 0;
  // Wrapping at once: where the emulator's input stands in the control
  // sequences, and whether autowrap is on.
  void write_wrapping_at_once(std::string_view text);
  void write_character(std::string_view character);
  enum class Parse { ground, escape, sequence, string } parse_ = Parse::ground;
  std::string sequence_;
  bool wrap_at_once_ = false;
  bool autowrap_ = true;
  int columns_;
  int rows_;
  unsigned bells_ = 0;
  bool cursor_visible_ = true;
};

// How the terminal should show a console cell.
ShownCell shown_cell(const Cell& cell);
// The console's 80×25 cells as the terminal should show them, row by row.
std::vector<ShownCell> shown_cells(const Console& console);

// Whether `region` of the terminal shows `expected` (row by row,
// region.columns × region.rows cells). On a mismatch the message names the
// first differing cells and prints both versions of the rows they lie in.
::testing::AssertionResult region_shows(const VtermScreen& term, Region region,
                                        const std::vector<ShownCell>& expected);
// Whether the terminal shows the console's cells with their top-left corner
// at `origin`.
::testing::AssertionResult shows_console(const VtermScreen& term, const Console& console,
                                         Position origin = {});
// Whether every cell of `region` is blank in the default colours.
::testing::AssertionResult region_is_blank(const VtermScreen& term, Region region);

}  // namespace tavelin::testing
