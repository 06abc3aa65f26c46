#include "screen/console.h"

#include <algorithm>
#include <atomic>

namespace tavelin {

std::uint64_t ConsoleIdentity::next() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

void Console::clrscr() {
  cells_.fill(Cell{' ', attr_});
  x_ = 1;
  y_ = 1;
  ++revision_;
  all_rows_changed();
}

void Console::load(const Cells& cells) {
  cells_ = cells;
  ++revision_;
  all_rows_changed();
}

void Console::all_rows_changed() {
  row_revisions_.fill(revision_);
}

void Console::textbackground(int n) {
  attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | ((n & 7) << 4));
}

void Console::textcolor(int n) {
  attr_ = static_cast<std::uint8_t>((attr_ & 0x70) | (n & 0x0F) | (n & 0x80));
}

void Console::gotoxy(int x, int y) {
  if (x < 1 || x > kColumns || y < 1 || y > kRows) return;
  x_ = x;
  y_ = y;
  ++revision_;
}

void Console::write(std::basic_string_view<std::uint8_t> codes) {
  for (const std::uint8_t code : codes) put(code, false);
}

void Console::put(std::uint8_t code) {
  put(code, false);
}

void Console::write_keeping_colours(std::basic_string_view<std::uint8_t> codes) {
  for (const std::uint8_t code : codes) put(code, true);
}

void Console::put(std::uint8_t code, bool keep_colours) {
  ++revision_;
  switch (code) {
    case 7:
      ++bells_;
      return;
    case 8:
      if (x_ > 1) --x_;
      return;
    case 10:
      ++y_;
      break;
    case 13:
      x_ = 1;
      return;
    default: {
      Cell& cell = cells_[index(x_, y_)];
      const Cell written{code, keep_colours ? cell.attr : attr_};
      if (cell != written) {
        cell = written;
        row_revisions_[static_cast<std::size_t>(y_ - 1)] = revision_;
      }
      advance();
      return;
    }
  }
  if (y_ > kRows) scroll();
}

void Console::advance() {
  if (++x_ <= kColumns) return;
  x_ = 1;
  if (++y_ > kRows) scroll();
}

// Rows 2–25 move up; row 25 becomes spaces in the colours its first cell had.
void Console::scroll() {
  const std::uint8_t last_row_attr = cells_[index(1, kRows)].attr;
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), Cell{' ', last_row_attr});
  x_ = 1;
  y_ = kRows;
  all_rows_changed();
}

}  // namespace tavelin
