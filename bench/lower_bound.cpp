#include "lower_bound.h"

#include <curses.h>
#include <term.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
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
std::size_t absolute_move_bytes(int row, int column) {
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

// A blank shows no text colour: only its background has to be right.
bool blank(const Cell& cell) {
  return cell.code == ' ' || cell.code == 0;
}

bool same_look(const Cell& a, const Cell& b) {
  if (blank(a) && blank(b)) return (visible(a) >> 4) == (visible(b) >> 4);
  return a.code == b.code && visible(a) == visible(b);
}

constexpr std::size_t kNever = 1'000'000;

// The length of `sequence` with its parameters filled in; kNever without it.
// Padding ($<5>) is a delay, not bytes sent.
std::size_t cost(const std::optional<std::string>& sequence, int p1 = 0, int p2 = 0) {
  if (!sequence) return kNever;
  const char* text = tiparm(sequence->c_str(), p1, p2);
  if (text == nullptr) return kNever;
  std::size_t bytes = std::strlen(text);
  for (const char* pad = std::strstr(text, "$<"); pad != nullptr;
       pad = std::strstr(pad + 1, "$<")) {
    if (const char* end = std::strchr(pad, '>')) bytes -= static_cast<std::size_t>(end - pad + 1);
  }
  return bytes;
}

// `steps` one-step moves, or one move by `steps`, whichever is shorter.
std::size_t steps_cost(const std::optional<std::string>& by_n,
                       const std::optional<std::string>& one, int steps) {
  const std::size_t singles = one ? cost(one) * static_cast<std::size_t>(steps) : kNever;
  return std::min(cost(by_n, steps), singles);
}

std::optional<std::string> string_capability(const char* name) {
  const char* text = tigetstr(name);
  // tigetstr answers (char*)-1 for a name that is no string capability.
  if (text == nullptr || reinterpret_cast<std::intptr_t>(text) == -1) return std::nullopt;
  return std::string(text);
}

}  // namespace

EntrySequences EntrySequences::from_terminfo(const char* term) {
  int status = 0;
  if (setupterm(term, -1, &status) != OK) {
    throw std::runtime_error(std::string("no terminfo entry for ") + term);
  }
  EntrySequences e;
  e.back_colour_erase = tigetflag("bce") > 0;
  e.cup = string_capability("cup");
  e.hpa = string_capability("hpa");
  e.vpa = string_capability("vpa");
  e.cuf = string_capability("cuf");
  e.cuf1 = string_capability("cuf1");
  e.cub = string_capability("cub");
  e.cub1 = string_capability("cub1");
  e.cud = string_capability("cud");
  e.cud1 = string_capability("cud1");
  e.cuu = string_capability("cuu");
  e.cuu1 = string_capability("cuu1");
  e.cr = string_capability("cr");
  e.ech = string_capability("ech");
  e.el = string_capability("el");
  e.rep = string_capability("rep");
  del_curterm(cur_term);
  return e;
}

std::size_t AbsolutePaintBound::bytes(const Cells* before, const Cells& after, Position cursor) {
  if (before == nullptr) {
    colour_ = kNoColour;
    cursor_ = {};
  }
  std::size_t total = 0;
  for (int row = 1; row <= kRows; ++row) total += row_bytes(before, after, row);
  cursor_ = cursor;
  return total;
}

std::size_t AbsolutePaintBound::row_bytes(const Cells* before, const Cells& after, int row) {
  std::size_t total = 0;
  int painted = 0;  // the last column painted in this row
  for (int column = 1; column <= kColumns; ++column) {
    if (!changed(before, after, row, column)) continue;
    if (painted != 0) {
      total += bridge_bytes(after, row, painted, column);
    } else if (cursor_ != Position{column, row}) {
      total += absolute_move_bytes(row, column);
    }
    const Cell& cell = at(after, row, column);
    if (visible(cell) != colour_) {
      total += colour_cost_ ? colour_cost_(colour_, visible(cell))
                            : colour_bytes(colour_, visible(cell));
    }
    colour_ = visible(cell);
    total += utf8_bytes(cell.code);
    painted = column;
    cursor_ = {};  // from here on only moves and rewrites place the cursor
  }
  return total;
}

std::size_t AbsolutePaintBound::bridge_bytes(const Cells& after, int row, int from_column,
                                             int column) const {
  const std::size_t move = absolute_move_bytes(row, column);
  std::size_t rewrite = 0;
  for (int between = from_column + 1; between < column; ++between) {
    const Cell& cell = at(after, row, between);
    if (visible(cell) != colour_) return move;
    rewrite += utf8_bytes(cell.code);
    if (rewrite >= move) return move;
  }
  return rewrite;
}

std::size_t LeastBytesBound::bytes(const Cells* before, const Cells& after, Position cursor) {
  if (before == nullptr) {
    colour_ = kNoColour;
    cursor_ = {};
  }
  std::size_t total = 0;
  for (int row = 1; row <= kRows; ++row) total += row_bytes(before, after, row);
  if (cursor_ != cursor) total += move_bytes(cursor.row, cursor.column);
  cursor_ = cursor;
  return total;
}

std::size_t LeastBytesBound::row_bytes(const Cells* before, const Cells& after, int row) {
  std::size_t total = 0;
  for (int column = 1; column <= kColumns; ++column) {
    if (!changed(before, after, row, column)) continue;
    const Cell& cell = at(after, row, column);
    int count = 1;
    while (column + count <= kColumns && changed(before, after, row, column + count) &&
           same_look(at(after, row, column + count), cell)) {
      ++count;
    }
    if (cursor_ != Position{column, row}) {
      // Rewriting an unchanged gap costs its text, if it is all in the colour in use.
      std::size_t rewrite = kNever;
      if (cursor_.row == row && cursor_.column < column) {
        rewrite = 0;
        for (int between = cursor_.column; between < column && rewrite != kNever; ++between) {
          const Cell& gap = at(after, row, between);
          const bool in_colour =
              colour_ != kNoColour &&
              (blank(gap) ? (visible(gap) >> 4) == (colour_ >> 4) : visible(gap) == colour_);
          rewrite = in_colour ? rewrite + utf8_bytes(gap.code) : kNever;
        }
      }
      total += std::min(rewrite, move_bytes(row, column));
    }
    total += colour_change(visible(cell), blank(cell));
    total += run_bytes(after, row, column, count);
    column += count - 1;
  }
  return total;
}

std::size_t LeastBytesBound::move_bytes(int row, int column) const {
  std::size_t best = cost(entry_.cup, row - 1, column - 1);
  if (cursor_.row == 0) return best;
  std::size_t vertical = 0;
  if (cursor_.row != row) {
    const int down = row - cursor_.row;
    vertical =
        std::min(cost(entry_.vpa, row - 1), down > 0 ? steps_cost(entry_.cud, entry_.cud1, down)
                                                     : steps_cost(entry_.cuu, entry_.cuu1, -down));
  }
  std::size_t horizontal = 0;
  if (cursor_.column != column) {
    const int right = column - cursor_.column;
    horizontal = std::min(cost(entry_.hpa, column - 1),
                          right > 0 ? steps_cost(entry_.cuf, entry_.cuf1, right)
                                    : steps_cost(entry_.cub, entry_.cub1, -right));
    if (entry_.cr) {
      const std::size_t from_first =
          column == 1 ? 0 : steps_cost(entry_.cuf, entry_.cuf1, column - 1);
      horizontal = std::min(horizontal, cost(entry_.cr) + from_first);
    }
  }
  return std::min(best, vertical + horizontal);
}

std::size_t LeastBytesBound::colour_change(int to, bool is_blank) {
  if (colour_ == to) return 0;
  if (is_blank && colour_ != kNoColour && (colour_ >> 4) == (to >> 4)) return 0;
  const std::size_t bytes = colour_cost_ ? colour_cost_(colour_, to) : colour_bytes(colour_, to);
  colour_ = to;
  return bytes;
}

std::size_t LeastBytesBound::run_bytes(const Cells& after, int row, int column, int count) {
  const Cell& cell = at(after, row, column);
  const std::size_t one = utf8_bytes(cell.code);
  const int end = column + count;  // the column after the run
  const Position past{std::min(end, kColumns), row};
  std::size_t best = one * static_cast<std::size_t>(count);
  Position left_at = past;
  if (count > 1 && entry_.rep) {
    // rep sends the character itself; the repeat count comes after it.
    const std::size_t repeat = one + cost(entry_.rep, 'x', count) - 1;
    if (repeat < best) best = repeat;
  }
  if (blank(cell) && entry_.back_colour_erase) {
    // An erase leaves the cursor where it is; to the row's end, el needs no
    // count, and beyond the run the row must then be blank in this colour.
    bool blank_to_end = true;
    for (int rest = end; rest <= kColumns && blank_to_end; ++rest) {
      blank_to_end = same_look(at(after, row, rest), cell);
    }
    if (blank_to_end && cost(entry_.el) < best) {
      best = cost(entry_.el);
      left_at = {column, row};
    }
    const Position here = cursor_;
    cursor_ = {column, row};
    const std::size_t erase = cost(entry_.ech, count) + (end > kColumns ? 0 : move_bytes(row, end));
    cursor_ = here;
    if (erase < best) {
      best = erase;
      left_at = past;
    }
  }
  cursor_ = left_at;
  return best;
}

}  // namespace tavelin::bench
