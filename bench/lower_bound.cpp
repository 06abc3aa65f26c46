#include "lower_bound.h"

#include <string>

#include "screen/cp857.h"

namespace tavelin::bench {
namespace {

// The colours a terminal shows: blink is not shown.
int visible(const Cell& cell) {
  return cell.attr & 0x7F;
}

const Cell& at(const Cells& cells, int row, int column) {
  const int index = (row - 1) * kColumns + (column - 1);
  return cells[static_cast<std::size_t>(index)];
}

bool changed(const Cells* before, const Cells& after, int row, int column) {
  if (before == nullptr) return true;
  const Cell& was = at(*before, row, column);
  const Cell& now = at(after, row, column);
  return was.code != now.code || visible(was) != visible(now);
}

// CSI row ; column H on a terminal of the console's own size.
std::size_t move_bytes(int row, int column) {
  return 4 + std::to_string(row).size() + std::to_string(column).size();
}

// CSI 3x or 9x m for the text colour alone, CSI 4y m for the background
// alone, CSI 3x ; 4y m for both (and for the first, whatever was in use).
std::size_t colour_bytes(int from, int to) {
  const bool text_differs = from < 0 || (from & 15) != (to & 15);
  const bool background_differs = from < 0 || (from >> 4) != (to >> 4);
  return text_differs && background_differs ? 8 : 5;
}

std::size_t utf8_bytes(std::uint8_t code) {
  std::string text;
  append_utf8(text, code);
  return text.size();
}

}  // namespace

std::size_t LowerBound::bytes(const Cells* before, const Cells& after, Position cursor) {
  if (before == nullptr) {
    colour_ = kNoColour;
    cursor_ = {};
  }
  std::size_t total = 0;
  for (int row = 1; row <= kRows; ++row) total += row_bytes(before, after, row);
  cursor_ = cursor;
  return total;
}

std::size_t LowerBound::row_bytes(const Cells* before, const Cells& after, int row) {
  std::size_t total = 0;
  int painted = 0;  // the last column painted in this row
  for (int column = 1; column <= kColumns; ++column) {
    if (!changed(before, after, row, column)) continue;
    if (painted != 0) {
      total += bridge_bytes(after, row, painted, column);
    } else if (cursor_ != Position{column, row}) {
      total += move_bytes(row, column);
    }
    const Cell& cell = at(after, row, column);
    if (visible(cell) != colour_) total += colour_bytes(colour_, visible(cell));
    colour_ = visible(cell);
    total += utf8_bytes(cell.code);
    painted = column;
    cursor_ = {};  // from here on only moves and rewrites place the cursor
  }
  return total;
}

std::size_t LowerBound::bridge_bytes(const Cells& after, int row, int from_column,
                                     int column) const {
  const std::size_t move = move_bytes(row, column);
  std::size_t rewrite = 0;
  for (int between = from_column + 1; between < column; ++between) {
    const Cell& cell = at(after, row, between);
    if (visible(cell) != colour_) return move;
    rewrite += utf8_bytes(cell.code);
    if (rewrite >= move) return move;
  }
  return rewrite;
}

}  // namespace tavelin::bench
