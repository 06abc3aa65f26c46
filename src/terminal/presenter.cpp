#include "presenter.h"

#include <array>
#include <string_view>

#include "cp857.h"

namespace tavelin {
namespace {

// The attribute bits a terminal shows: blink (bit 7) is left out.
constexpr std::uint8_t visible_bits(std::uint8_t attr) {
  return static_cast<std::uint8_t>(attr & 0x7F);
}

// PC colour numbers have blue in bit 0, ANSI ones red: swap bits 0 and 2.
constexpr int ansi_colour(int pc) {
  return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
}

// Codes that every terminal draws one cell wide, so the cursor's column after
// them is certain.
constexpr bool narrow_everywhere(std::uint8_t code) {
  return code >= 0x20 && code < 0x7F;
}

constexpr int cell_index(int x, int y) {
  return (y - 1) * kColumns + (x - 1);
}

int decimal_digits(int n) {
  int digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

// Bytes of CSI row;column H.
int move_cost(int row, int column) {
  return 4 + decimal_digits(row) + decimal_digits(column);
}

std::string size_text(int columns, int rows) {
  return std::to_string(columns) + "x" + std::to_string(rows);
}

// The notice for a terminal too small for the screen: the longest wording
// that fits the width, the shortest cut to it when none does.
std::string notice_text(TermSize size) {
  const std::string needed = size_text(kColumns, kRows);
  const std::string now = size_text(size.columns, size.rows);
  const std::array<std::string, 3> wordings = {
      "TAVELIN icin pencere en az " + needed + " olmali; su an " + now,
      "Pencere en az " + needed + " olmali; su an " + now,
      "En az " + needed + "; su an " + now,
  };
  const auto width = static_cast<std::size_t>(size.columns);
  for (const std::string& text : wordings) {
    if (text.size() <= width) return text;
  }
  return wordings.back().substr(0, width);
}

constexpr std::string_view kEraseDisplay = "\x1b[2J";

bool too_small(TermSize size) {
  return size.columns < kColumns || size.rows < kRows;
}

int notice_row(TermSize size) {
  return (size.rows + 1) / 2;
}

}  // namespace

int last_row_drawn(TermSize size) {
  if (size.columns <= 0 || size.rows <= 0) return 0;
  if (too_small(size)) return notice_row(size);
  return (size.rows - kRows) / 2 + kRows;
}

std::string Presenter::frame(const Console& console, TermSize size) {
  if (size != size_) {
    size_ = size;
    invalidate();
  }
  std::string out;
  if (size.columns <= 0 || size.rows <= 0) {
    // No cell to draw on: send nothing but the bell.
  } else if (too_small(size)) {
    if (shows_ != Shows::notice) show_notice(out);
  } else {
    show_screen(out, console);
  }
  // Rings that came together in one frame sound as one: the terminal could
  // not tell them apart anyway.
  if (console.bells() != bells_rung_) {
    bells_rung_ = console.bells();
    out += '\a';
  }
  return out;
}

void Presenter::invalidate() {
  shows_ = Shows::unknown;
  cursor_ = {};
  pen_ = kNoPen;
}

void Presenter::show_screen(std::string& out, const Console& console) {
  const bool everything = shows_ != Shows::screen;
  if (everything && (size_.columns > kColumns || size_.rows > kRows)) {
    // Erasing in the default colours is safe on every terminal; the screen's
    // own cells are then painted one by one with their backgrounds.
    reset_pen(out);
    out += kEraseDisplay;
  }
  paint_rows(out, console.cells(), everything);
  shows_ = Shows::screen;
  move_to(out, place_of(console.wherex(), console.wherey()));
}

void Presenter::show_notice(std::string& out) {
  reset_pen(out);
  out += kEraseDisplay;
  const std::string text = notice_text(size_);
  const int column = 1 + (size_.columns - static_cast<int>(text.size())) / 2;
  move_to(out, Place{notice_row(size_), column});
  out += text;
  cursor_ = {};  // may stand at the right margin
  shows_ = Shows::notice;
}

void Presenter::paint_rows(std::string& out, const Cells& cells, bool everything) {
  for (int y = 1; y <= kRows; ++y) {
    for (int x = 1; x <= kColumns;) {
      if (!everything && !changed(cells, y, x)) {
        ++x;
        continue;
      }
      const int end = run_end(cells, y, x, everything);
      paint_run(out, cells, y, x, end);
      x = end;
    }
  }
}

// One past the last cell of the run that starts at changed cell x: the changed
// cells right after it, and across any gap of unchanged cells that is cheaper
// to rewrite than to jump over.
int Presenter::run_end(const Cells& cells, int y, int x, bool everything) const {
  if (everything) return kColumns + 1;
  bool column_certain = narrow_everywhere(cells[cell_index(x, y)].code);
  int end = x + 1;
  while (end <= kColumns) {
    if (changed(cells, y, end)) {
      column_certain = column_certain && narrow_everywhere(cells[cell_index(end, y)].code);
      ++end;
      continue;
    }
    int next = end;
    while (next <= kColumns && !changed(cells, y, next)) ++next;
    // After a character some terminal may draw two cells wide, only a jump
    // puts the next changed cell in its right place.
    if (next > kColumns || !column_certain || !cheaper_to_rewrite(cells, y, end, next)) break;
    end = next;
  }
  return end;
}

// Whether rewriting the unchanged cells [gap_begin, gap_end) of row y costs
// fewer bytes than a move to gap_end, and lands the cursor just as surely:
// only one-cell-wide characters in the colours the pen already has.
bool Presenter::cheaper_to_rewrite(const Cells& cells, int y, int gap_begin, int gap_end) const {
  const std::uint8_t pen = visible_bits(cells[cell_index(gap_begin - 1, y)].attr);
  for (int x = gap_begin; x < gap_end; ++x) {
    const Cell& cell = cells[cell_index(x, y)];
    if (!narrow_everywhere(cell.code) || visible_bits(cell.attr) != pen) return false;
  }
  const Place jump = place_of(gap_end, y);
  return gap_end - gap_begin < move_cost(jump.row, jump.column);
}

// Cells [x_begin, x_end) of row y, after one absolute move.
void Presenter::paint_run(std::string& out, const Cells& cells, int y, int x_begin, int x_end) {
  move_to(out, place_of(x_begin, y));
  bool column_certain = true;
  for (int x = x_begin; x < x_end; ++x) {
    const Cell& cell = cells[cell_index(x, y)];
    set_pen(out, cell.attr);
    append_utf8(out, cell.code);
    column_certain = column_certain && narrow_everywhere(cell.code);
    shown_[cell_index(x, y)] = Cell{cell.code, visible_bits(cell.attr)};
  }
  // With autowrap off the cursor stays on the last column after writing it.
  const Place after = place_of(x_end, y);
  cursor_ = column_certain && after.column <= size_.columns ? after : Place{};
}

void Presenter::move_to(std::string& out, Place place) {
  if (place == cursor_) return;
  out += "\x1b[";
  out += std::to_string(place.row);
  out += ';';
  out += std::to_string(place.column);
  out += 'H';
  cursor_ = place;
}

// Every colour change starts from a reset, so no bold, underline or reverse
// left by someone else survives it. Bright text uses 90–97, which the Linux
// console shows bright too.
void Presenter::set_pen(std::string& out, std::uint8_t attr) {
  const int pen = visible_bits(attr);
  if (pen == pen_) return;
  const int text = pen & 15;
  const int background = pen >> 4;
  out += "\x1b[0;";
  out += std::to_string((text < 8 ? 30 : 90) + ansi_colour(text & 7));
  out += ';';
  out += std::to_string(40 + ansi_colour(background));
  out += 'm';
  pen_ = pen;
}

void Presenter::reset_pen(std::string& out) {
  out += "\x1b[0m";
  pen_ = kNoPen;
}

Presenter::Place Presenter::place_of(int x, int y) const {
  return Place{(size_.rows - kRows) / 2 + y, (size_.columns - kColumns) / 2 + x};
}

bool Presenter::changed(const Cells& cells, int y, int x) const {
  const Cell& now = cells[cell_index(x, y)];
  const Cell& was = shown_[cell_index(x, y)];
  return now.code != was.code || visible_bits(now.attr) != was.attr;
}

}  // namespace tavelin
