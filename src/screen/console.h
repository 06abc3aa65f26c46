// The text console as a pure in-memory model: 80×25 cells of a code page 857
// code and a PC attribute byte, the cursor and the current colour pair, with
// the exact effects of the console operations. No I/O happens here; the
// terminal layer shows this model, and tests read it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tavelin {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

// A PC text attribute: text colour in bits 0–3, background in bits 4–6,
// blink in bit 7.
inline constexpr std::uint8_t attribute(int background, int text) {
  return static_cast<std::uint8_t>(((background & 7) << 4) | (text & 15));
}

struct Cell {
  std::uint8_t code = ' ';
  std::uint8_t attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

using Cells = std::array<Cell, std::size_t{kColumns} * kRows>;

// A number that tells one console apart from every other, copies included:
// a copy draws a number of its own, since from then on the two change apart.
class ConsoleIdentity {
 public:
  ConsoleIdentity() : value_(next()) {}
  ConsoleIdentity(const ConsoleIdentity& /*other*/) : value_(next()) {}
  ConsoleIdentity& operator=(const ConsoleIdentity& other) {
    if (this != &other) value_ = next();
    return *this;
  }
  ~ConsoleIdentity() = default;
  std::uint64_t value() const { return value_; }

 private:
  static std::uint64_t next();
  std::uint64_t value_;
};

class Console {
 public:
  // Every cell a space in light grey on black, cursor at (1, 1).
  Console() { clrscr(); }

  // Every cell becomes a space in the current colour pair; cursor to (1, 1).
  void clrscr();
  // Background of the current pair := low three bits of n.
  void textbackground(int n);
  // Text colour := low four bits of n, blink := bit 7 of n.
  void textcolor(int n);
  // Cursor to (x, y) when both lie on the screen; otherwise nothing changes.
  void gotoxy(int x, int y);

  // Writes cell codes at the cursor in the current colour pair, code by code:
  // 7 rings the bell, 8 steps left (not past column 1), 10 goes one row down,
  // 13 to column 1; every other code is stored and moves the cursor right,
  // wrapping past column 80 and scrolling below row 25.
  void write(std::basic_string_view<std::uint8_t> codes);
  void put(std::uint8_t code);
  // As `write`, but the cells keep the colours they already have: how text
  // written to standard output shows when standard output is the console.
  void write_keeping_colours(std::basic_string_view<std::uint8_t> codes);

  const Cell& at(int x, int y) const { return cells_[index(x, y)]; }
  const Cells& cells() const { return cells_; }
  int wherex() const { return x_; }
  int wherey() const { return y_; }
  std::uint8_t current_attribute() const { return attr_; }
  // How many times the bell has rung since the console was made. The
  // presenter rings the terminal's bell for each new ring.
  unsigned bells() const { return bells_; }

  // Replaces every cell at once (the companion viewer shows a stored image).
  void load(const Cells& cells);
  // Grows with every change of the cells or the cursor, so a user of the
  // console can tell whether anything was drawn since it last looked.
  unsigned long revision() const { return revision_; }
  // The revision at which a cell of row y last took a different code or
  // attribute; a row whose cells were only rewritten as they were keeps its
  // revision. So whoever showed the console at some revision need look again
  // only at the rows changed after it.
  unsigned long row_revision(int y) const {
    return row_revisions_[static_cast<std::size_t>(y - 1)];
  }
  std::uint64_t identity() const { return identity_.value(); }

 private:
  static constexpr int index(int x, int y) { return (y - 1) * kColumns + (x - 1); }
  void put(std::uint8_t code, bool keep_colours);
  void advance();
  void scroll();
  void all_rows_changed();

  Cells cells_{};
  int x_ = 1;
  int y_ = 1;
  std::uint8_t attr_ = 0x07;
  unsigned bells_ = 0;
  unsigned long revision_ = 0;
  std::array<unsigned long, kRows> row_revisions_{};
  ConsoleIdentity identity_;
};

}  // namespace tavelin
