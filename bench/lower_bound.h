// The fewest bytes that bring a terminal from one picture to the next when it
// is painted row by row the way the presenter writes: each changed cell's
// text in UTF-8; a cursor move (CSI row;column H) to the start of each run of
// changed cells, unless the cursor already stands there or rewriting the
// unchanged cells in between costs less (only possible when they are in the
// colour already in use); and a colour change (CSI 0;fg;bg m) wherever a
// painted cell's colour differs from the one before. The colour and the
// cursor carry over from one picture to the next.
#pragma once

#include <cstddef>

#include "screen/console.h"

namespace tavelin::bench {

struct Position {
  int column = 0;
  int row = 0;  // 0: not known
  friend bool operator==(const Position&, const Position&) = default;
};

class LowerBound {
 public:
  // Bytes from `before` to `after`, where the cursor is left at `cursor`.
  // With `before` unknown (nullptr) every cell has to be painted, and the
  // colour and the cursor are not known either.
  std::size_t bytes(const Cells* before, const Cells& after, Position cursor);

 private:
  static constexpr int kNoColour = -1;

  std::size_t row_bytes(const Cells* before, const Cells& after, int row);
  // The cheaper way from just after `from_column` to changed cell `column`.
  std::size_t bridge_bytes(const Cells& after, int row, int from_column, int column) const;

  int colour_ = kNoColour;  // the colour in use on the terminal
  Position cursor_;         // where the terminal's cursor stands
};

}  // namespace tavelin::bench
