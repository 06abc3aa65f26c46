// Two bounds on the bytes that bring a terminal from one picture to the
// next, for the byte figures. The colour and the cursor carry over from one
// picture to the next.
//
// AbsolutePaintBound: the least for painting each changed cell with absolute
// moves, the way the presenter paints: each changed cell's text in UTF-8; a
// cursor move (CSI row;column H) to the start of each run of changed cells,
// unless the cursor already stands there or rewriting the unchanged cells in
// between costs less (only possible when they are in the colour already in
// use); a colour change (CSI fg;bg m, or only the one that changes) wherever
// a painted cell's colour differs from the one before.
//
// LeastBytesBound: the least when every gap and every run of equal cells
// takes the cheapest way the terminal entry offers: any of its absolute and
// relative moves (cup, hpa, vpa, cuf, cub, cud, cuu, cr and their one-step
// forms) or a rewrite of the gap; the cells as text, as one cell and a
// repeat (rep), or, for blanks where the entry has bce, an erase (ech, or el
// to the end of the row); and the final move to where the console's cursor
// stands. The colour changes are counted as in the first bound.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "screen/console.h"

namespace tavelin::bench {

struct Position {
  int column = 0;
  int row = 0;  // 0: not known
  friend bool operator==(const Position&, const Position&) = default;
};

// The bytes of the SGR that changes the colour pair `from` (-1: not known)
// to `to`, in a terminal's own sequences.
using ColourCost = std::function<std::size_t(int from, int to)>;

class AbsolutePaintBound {
 public:
  // With the 16-colour sequences described above.
  AbsolutePaintBound() = default;
  // With another terminal's colour sequences.
  explicit AbsolutePaintBound(ColourCost colour_cost) : colour_cost_(std::move(colour_cost)) {}

  // Bytes from `before` to `after`, where the cursor is left at `cursor`.
  // With `before` unknown (nullptr) every cell has to be painted, and the
  // colour and the cursor are not known either.
  std::size_t bytes(const Cells* before, const Cells& after, Position cursor);

 private:
  static constexpr int kNoColour = -1;

  std::size_t row_bytes(const Cells* before, const Cells& after, int row);
  // The cheaper way from just after `from_column` to changed cell `column`.
  std::size_t bridge_bytes(const Cells& after, int row, int from_column, int column) const;

  ColourCost colour_cost_;  // empty: the 16-colour sequences
  int colour_ = kNoColour;  // the colour in use on the terminal
  Position cursor_;         // where the terminal's cursor stands
};

// The cursor and painting sequences of a terminal entry, as the terminal
// database gives them; nothing for a capability the entry lacks.
struct EntrySequences {
  bool back_colour_erase = false;  // bce: an erase paints the background colour
  std::optional<std::string> cup, hpa, vpa, cuf, cuf1, cub, cub1, cud, cud1, cuu, cuu1, cr, ech, el,
      rep;
  // Reads the entry `term` from the terminal database.
  static EntrySequences from_terminfo(const char* term);
};

class LeastBytesBound {
 public:
  // With the 16-colour sequences, or with `colour_cost`, another mode's.
  explicit LeastBytesBound(EntrySequences entry, ColourCost colour_cost = {})
      : entry_(std::move(entry)), colour_cost_(std::move(colour_cost)) {}

  // As AbsolutePaintBound::bytes, the move to `cursor` included.
  std::size_t bytes(const Cells* before, const Cells& after, Position cursor);

 private:
  static constexpr int kNoColour = -1;

  std::size_t row_bytes(const Cells* before, const Cells& after, int row);
  // The cheapest run of the entry's moves from the cursor to (column, row).
  std::size_t move_bytes(int row, int column) const;
  // The cheapest way to paint `count` equal cells from `column` on; moves
  // the cursor past them, or leaves it where an erase leaves it.
  std::size_t run_bytes(const Cells& after, int row, int column, int count);
  std::size_t colour_change(int to, bool blank);

  EntrySequences entry_;
  ColourCost colour_cost_;  // empty: the 16-colour sequences
  int colour_ = kNoColour;
  Position cursor_;
};

}  // namespace tavelin::bench
