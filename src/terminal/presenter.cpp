#include "terminal/presenter.h"

#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <utility>

#include "messages/messages.h"
#include "screen/cp857.h"
#include "terminal/charset.h"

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

constexpr std::uint8_t kFullBlock = 0xDB;

constexpr std::uint8_t kUpperHalf = 0xDF;
constexpr std::uint8_t kLowerHalf = 0xDC;

// Shades, which a set of the terminal's own draws better than the
// line-drawing set's checkerboard.
constexpr bool shade(std::uint8_t code) {
  return code >= 0xB0 && code <= 0xB2;
}

// The blocks: the full one and the halves, all ink in their text colour.
constexpr bool block(std::uint8_t code) {
  return code == kFullBlock || code == kUpperHalf || code == kLowerHalf;
}

// Codes that every terminal draws one cell wide, so the cursor's column after
// them is certain.
constexpr bool narrow_everywhere(std::uint8_t code) {
  return code >= 0x20 && code < 0x7F;
}

constexpr int cell_index(int x, int y) {
  return (y - 1) * kColumns + (x - 1);
}

std::string size_text(int columns, int rows) {
  return std::to_string(columns) + "×" + std::to_string(rows);
}

// The notice for a terminal too small for the screen, as code page 857
// codes: the longest wording that fits the width, the shortest cut to it
// when none does.
std::basic_string<std::uint8_t> notice_text(TermSize size) {
  const std::string needed = size_text(kColumns, kRows);
  const std::string now = size_text(size.columns, size.rows);
  const std::array<std::string, 5> wordings = {
      // TRANSLATORS: the sizes are columns×rows, the one needed first, then
      // the terminal's; the wordings go from long to short, and the longest
      // that fits the terminal's width is shown. Behind the notice the keys
      // do nothing but Ctrl-C, which ends the program: said while it fits.
      fill_in(translate("TAVELIN needs a window of at least %s; it is %s now; keys do nothing, "
                        "Ctrl-C quits"),
              {needed, now}),
      fill_in(translate("The window must be at least %s; it is %s now; keys do nothing, Ctrl-C "
                        "quits"),
              {needed, now}),
      fill_in(translate("At least %s; now %s; keys do nothing, Ctrl-C quits"), {needed, now}),
      fill_in(translate("At least %s; now %s; Ctrl-C quits"), {needed, now}),
      fill_in(translate("At least %s; now %s"), {needed, now}),
  };
  const auto width = static_cast<std::size_t>(size.columns);
  for (const std::string& wording : wordings) {
    std::basic_string<std::uint8_t> text = to_cells(wording);
    if (text.size() <= width) return text;
  }
  return to_cells(wordings.back()).substr(0, width);
}

// Whether switching attributes off with `reset` also switches the line set
// off: it holds SI or a designation of the ASCII set.
bool resets_line_set(std::string_view reset) {
  return reset.find('\x0f') != std::string_view::npos ||
         reset.find("\x1b(B") != std::string_view::npos;
}

bool too_small(TermSize size) {
  return size.columns < kColumns || size.rows < kRows;
}

int notice_row(TermSize size) {
  return (size.rows + 1) / 2;
}

}  // namespace

bool fits_the_screen(TermSize size) {
  return !too_small(size);
}

int last_row_drawn(TermSize size, int screen_rows) {
  if (size.columns <= 0 || size.rows <= 0) return 0;
  if (too_small(size)) return notice_row(size);
  return (size.rows - kRows) / 2 + screen_rows;
}

int last_row_in_use(const Console& console) {
  constexpr std::uint8_t kBackground = 0x70;
  const int cursor_row = console.wherey();
  for (int y = kRows; y > cursor_row; --y) {
    for (int x = 1; x <= kColumns; ++x) {
      const Cell& cell = console.at(x, y);
      if ((cell.code != ' ' && cell.code != 0) || (cell.attr & kBackground) != 0) return y;
    }
  }
  return cursor_row;
}

Presenter::Presenter(Capabilities caps, Charset charset)
    : caps_(std::move(caps)),
      charset_(charset),
      reset_leaves_line_set_(resets_line_set(caps_.attributes_off)) {}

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
  pen_.reset();
  line_set_ = LineSet::unknown;
}

void Presenter::show_screen(std::string& out, const Console& console) {
  const bool everything = shows_ != Shows::screen;
  rows_may_differ_ = rows_changed_since_shown(console);
  if (everything && (size_.columns > kColumns || size_.rows > kRows)) {
    // Erasing in the default colours is safe on every terminal; the screen's
    // own cells are then painted one by one with their backgrounds.
    erase_display(out);
  }
  if (!clear_in_one_colour(out, console, everything)) {
    paint_rows(out, console, everything ? Paint::everything : Paint::changed_rows);
  }
  shows_ = Shows::screen;
  shown_identity_ = console.identity();
  shown_revision_ = console.revision();
  move_to(out, place_of(console.wherex(), console.wherey()));
}

void Presenter::show_notice(std::string& out) {
  erase_display(out);
  std::basic_string<std::uint8_t> text = notice_text(size_);
  const int column = 1 + (size_.columns - static_cast<int>(text.size())) / 2;
  // On a terminal that wraps at once, the last column of the last row
  // stays empty.
  if (!text.empty() && caps_.wraps_at_once && notice_row(size_) == size_.rows &&
      column + static_cast<int>(text.size()) - 1 == size_.columns) {
    text.pop_back();
  }
  move_to(out, Place{notice_row(size_), column});
  switch_line_set(out, LineSet::off);
  for (const std::uint8_t code : text) append_code(out, code, charset_);
  cursor_ = {};  // may stand at the right margin
  shows_ = Shows::notice;
}

void Presenter::paint_rows(std::string& out, const Console& console, Paint paint) {
  const Cells& cells = console.cells();
  const bool everything = paint == Paint::everything;
  // Row y is bit y - 1; a small update visits only its own rows.
  for (RowSet rows = paint == Paint::changed_rows ? rows_may_differ_ : kAllRows; rows != 0;
       rows &= rows - 1) {
    const int y = std::countr_zero(rows) + 1;
    for (int x = everything ? 1 : next_changed(cells, y, 1); x <= kColumns;) {
      const int end = run_end(cells, y, x, everything);
      paint_run(out, cells, y, x, end);
      x = everything ? end : next_changed(cells, y, end);
    }
  }
}

// Only a row the console changed since shown_ last followed it can differ:
// the rows that can, one bit each, row y as bit y - 1.
Presenter::RowSet Presenter::rows_changed_since_shown(const Console& console) const {
  if (console.identity() != shown_identity_) return kAllRows;
  RowSet rows = 0;
  for (int y = 1; y <= kRows; ++y) {
    rows |= console.row_revision(y) > shown_revision_ ? RowSet{1} << (y - 1) : 0;
  }
  return rows;
}

bool Presenter::row_may_differ(int y) const {
  return ((rows_may_differ_ >> (y - 1)) & 1) != 0;
}

// One past the last cell of the run that starts at changed cell x: the changed
// cells right after it, and across any gap of unchanged cells that is cheaper
// to rewrite than to jump over.
int Presenter::run_end(const Cells& cells, int y, int x, bool everything) const {
  if (everything) return kColumns + 1;
  bool column_certain = narrow(cells[cell_index(x, y)].code);
  int end = x + 1;
  while (end <= kColumns) {
    if (changed(cells, y, end)) {
      column_certain = column_certain && narrow(cells[cell_index(end, y)].code);
      ++end;
      continue;
    }
    const int next = next_changed(cells, y, end);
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
  return gap_end - gap_begin < move_cost(place_of(gap_begin, y), place_of(gap_end, y));
}

// Cells [x_begin, x_end) of row y, after one absolute move; stretches of
// blanks erased instead where the terminal can and that is shorter.
void Presenter::paint_run(std::string& out, const Cells& cells, int y, int x_begin, int x_end) {
  move_to(out, place_of(x_begin, y));
  bool column_certain = true;  // the cursor surely stands on cell x
  for (int x = x_begin; x < x_end;) {
    if (column_certain) {
      // An erase leaves the cursor recorded: on the stretch's first cell
      // where the run ends with it, else moved past it.
      if (const int erased_end = erase_blanks(out, cells, y, x, x_end); erased_end > x) {
        if (erased_end == x_end) return;
        x = erased_end;
        continue;
      }
    }
    const Cell& cell = cells[cell_index(x, y)];
    if (is_last_cell(x, y)) {
      paint_last_cell(out, cells, y);
      return;
    }
    set_pen(out, pen_for(cell));
    const std::size_t text_start = out.size();
    append_cell(out, cell);
    // One character of the set; in UTF-8 its bytes (a switch of the line
    // set, sent once, is no part of what a copy costs).
    const int text_bytes = charset_.utf8 ? static_cast<int>(out.size() - text_start) : 1;
    column_certain = column_certain && narrow(cell.code);
    shown_[cell_index(x, y)] = Cell{cell.code, visible_bits(cell.attr)};
    ++x;
    x = repeat_cell(out, cells, y, x, x_end, text_bytes);
  }
  // With autowrap off the cursor stays on the last column after writing it.
  const Place after = place_of(x_end, y);
  cursor_ = column_certain && after.column <= size_.columns ? after : Place{};
}

// After the cell just written before x: the same cells that follow it in
// the run, as the entry's repeat of that character where that is shorter
// than writing them (never over the bottom-right cell painted apart);
// returns one past the last cell repeated.
int Presenter::repeat_cell(std::string& out, const Cells& cells, int y, int x, int x_end,
                           int text_bytes) {
  if (!caps_.repeat.usable()) return x;
  const Cell& written = cells[cell_index(x - 1, y)];
  const Cell shown{written.code, visible_bits(written.attr)};
  int end = x;
  while (end < x_end && !is_last_cell(end, y)) {
    const Cell& next = cells[cell_index(end, y)];
    if (next.code != shown.code || visible_bits(next.attr) != shown.attr) break;
    ++end;
  }
  // Where writing the last column wraps, a repeat that leaves the cursor on
  // that column has left it about to wrap in some terminals (libvterm): the
  // copy before it is written instead.
  if (caps_.autowrap_off.empty() && place_of(end, y).column == size_.columns) --end;
  const int more = end - x;
  if (more <= 0 || caps_.repeat.cost(more) >= more * text_bytes) return x;
  caps_.repeat.append(out, more);
  for (int i = x; i < end; ++i) shown_[cell_index(i, y)] = shown;
  return end;
}

// The terminal's bottom-right cell, on a terminal where writing it would
// scroll the whole picture up a line.
bool Presenter::is_last_cell(int x, int y) const {
  return caps_.wraps_at_once && place_of(x, y) == Place{size_.rows, size_.columns};
}

// The screen's last cell without writing into the last column: the
// character goes into the column before, and the one that belongs there is
// inserted in front of it, pushing it into place. A terminal that cannot
// insert keeps the cell as it is (blank after an erase), as tmux does.
void Presenter::paint_last_cell(std::string& out, const Cells& cells, int y) {
  const Cell& last = cells[cell_index(kColumns, y)];
  const Cell& before = cells[cell_index(kColumns - 1, y)];
  shown_[cell_index(kColumns, y)] = Cell{last.code, visible_bits(last.attr)};
  cursor_ = {};
  if (caps_.insert_character.empty()) return;
  move_to(out, place_of(kColumns - 1, y));
  append_cell(out, last);
  cursor_ = {};
  move_to(out, place_of(kColumns - 1, y));
  out += caps_.insert_character;
  append_cell(out, before);
  shown_[cell_index(kColumns - 1, y)] = Cell{before.code, visible_bits(before.attr)};
  // After a character some terminal may draw two cells wide, the column is
  // not certain.
  if (narrow(before.code)) cursor_ = place_of(kColumns, y);
}

// Erasing in colour (bce). An erase changes every cell it covers to a blank
// in the pen's colours, and the record follows it exactly; the cursor does
// not move. Only a pen of plain colours erases: bold and reverse video are
// not what a terminal erases with.

// The screen is cleared in one colour first, then only what differs from it
// painted, where that colour's blanks outnumber, by more than a row, the cells
// the clear would make to paint again. Only on a terminal the screen fills:
// around a centred screen the terminal stays in its default colours.
bool Presenter::clear_in_one_colour(std::string& out, const Console& console, bool everything) {
  if (!caps_.colour_erase.usable() || caps_.erase_display.empty() ||
      size_ != TermSize{kColumns, kRows}) {
    return false;
  }
  const int attr = best_clear_colour(console, everything);
  if (attr < 0) return false;
  const Cell blank{' ', static_cast<std::uint8_t>(attr)};
  set_pen(out, pen_for(blank));
  out += caps_.erase_display;
  cursor_ = {};
  shown_.fill(blank);
  paint_rows(out, console, Paint::every_row);
  return true;
}

// The attribute whose blanks a clear should leave, or -1 where no clear
// saves more than a row's worth of cells.
int Presenter::best_clear_colour(const Console& console, bool everything) const {
  constexpr int kMargin = kColumns;
  // A clear makes right at most the cells that differ, so where no more than
  // the margin differ none saves enough: a small update is decided from its
  // own changed cells, without a look at the rest of the screen.
  if (!everything && !more_cells_differ_than(console, kMargin)) return -1;
  // For each attribute: the changed cells a clear in it makes right, and the
  // unchanged cells it leaves right.
  std::array<int, 128> made_right{};
  std::array<int, 128> left_right{};
  int unchanged = 0;
  const Cells& cells = console.cells();
  for (int y = 1; y <= kRows; ++y) {
    const bool may_differ = everything || row_may_differ(y);
    for (int x = 1; x <= kColumns; ++x) {
      const Cell& cell = cells[cell_index(x, y)];
      const bool differs = may_differ && (everything || changed(cells, y, x));
      unchanged += differs ? 0 : 1;
      if (cell.code != ' ') continue;
      ++(differs ? made_right : left_right)[visible_bits(cell.attr)];
    }
  }
  int best = -1;
  int best_saving = kMargin;
  for (int attr = 0; attr < 128; ++attr) {
    const int saving = made_right[attr] - (unchanged - left_right[attr]);
    if (saving > best_saving && erasable_in(static_cast<std::uint8_t>(attr))) {
      best = attr;
      best_saving = saving;
    }
  }
  return best;
}

// Whether more than `limit` cells differ from the record; looks only at the
// rows the console changed, and no further than the count that decides.
static_assert(kRows <= 32, "a row set holds every row");
bool Presenter::more_cells_differ_than(const Console& console, int limit) const {
  // Rows too few to hold that many cells (a clock tick's one) are not looked into.
  int row_count = 0;
  for (RowSet left = rows_may_differ_; left != 0; left &= left - 1) ++row_count;
  if (row_count * kColumns <= limit) return false;
  const Cells& cells = console.cells();
  int differing = 0;
  for (RowSet rows = rows_may_differ_; rows != 0; rows &= rows - 1) {
    const int y = std::countr_zero(rows) + 1;
    for (int x = next_changed(cells, y, 1); x <= kColumns; x = next_changed(cells, y, x + 1)) {
      if (++differing > limit) return true;
    }
  }
  return false;
}

// Erases the blanks of one attribute that start at cell x of a run ending
// before x_end, where that is shorter than writing them; returns one past the
// last cell erased, x where nothing was. The cursor must stand on cell x.
int Presenter::erase_blanks(std::string& out, const Cells& cells, int y, int x, int x_end) {
  const ColourErase& erase = caps_.colour_erase;
  const Cell& first = cells[cell_index(x, y)];
  if (!erase.usable() || first.code != ' ' || !erasable_in(visible_bits(first.attr))) return x;
  const std::uint8_t attr = visible_bits(first.attr);
  int end = x + 1;
  while (end < x_end && cells[cell_index(end, y)].code == ' ' &&
         visible_bits(cells[cell_index(end, y)].attr) == attr) {
    ++end;
  }
  const int count = end - x;
  const bool to_margin = end == x_end && place_of(end - 1, y).column == size_.columns;
  const Place after = place_of(end, y);
  const int cost = to_margin      ? static_cast<int>(erase.to_line_end.size())
                   : end == x_end ? erase.chars_cost(count)
                                  : erase.chars_cost(count) + move_cost(place_of(x, y), after);
  if (cost >= count) return x;
  set_pen(out, pen_for(first));
  if (to_margin) {
    out += erase.to_line_end;
  } else {
    erase.append_chars(out, count);
  }
  for (int i = x; i < end; ++i) shown_[cell_index(i, y)] = Cell{' ', attr};
  cursor_ = place_of(x, y);
  if (end < x_end) move_to(out, after);
  return end;
}

bool Presenter::erasable_in(std::uint8_t attr) const {
  const Pen pen = pen_for(Cell{' ', attr});
  return !pen.bold && !pen.reverse;
}

// The shortest way there: the absolute move, or one from where the cursor
// stands (down to a row below, then along the row) where the terminal has
// those moves and they are shorter.
void Presenter::move_to(std::string& out, Place place) {
  if (place == cursor_) return;
  const Move move = cheapest_move(cursor_, place);
  const RowMoves& moves = caps_.row_moves;
  const int rows = place.row - cursor_.row;
  int column = cursor_.column;
  switch (move.down) {
    case Down::absolute:
      caps_.cursor.append(out, place.row, place.column);
      cursor_ = place;
      return;
    case Down::none:
      break;
    case Down::same_column:
      moves.down.append(out, rows);
      break;
    case Down::from_row_start_each:
      out += moves.row_start;
      for (int i = 0; i < rows; ++i) out += moves.down_one;
      column = 1;
      break;
    case Down::from_row_start_by:
      out += moves.row_start;
      moves.down.append(out, rows);
      column = 1;
      break;
  }
  switch (move.along) {
    case Along::none:
      break;
    case Along::column:
      moves.column.append(out, place.column);
      break;
    case Along::forward:
      moves.forward.append(out, place.column - column);
      break;
    case Along::row_start:
      out += moves.row_start;
      break;
  }
  cursor_ = place;
}

// Relative moves only from a known place, and only down: a move up or to a
// row above is absolute.
Presenter::Move Presenter::cheapest_move(Place from, Place to) const {
  Move best{Down::absolute, Along::none, caps_.cursor.cost(to.row, to.column)};
  const int rows = to.row - from.row;
  if (from.row == 0 || rows < 0) return best;
  const RowMoves& moves = caps_.row_moves;
  const auto consider = [&](Down down, int down_cost, int column_after) {
    const std::optional<Move> along = cheapest_along(column_after, to.column);
    if (along && down_cost + along->cost < best.cost) {
      best = Move{down, along->along, down_cost + along->cost};
    }
  };
  if (rows == 0) {
    consider(Down::none, 0, from.column);
    return best;
  }
  if (moves.down.usable()) consider(Down::same_column, moves.down.cost(rows), from.column);
  if (moves.row_start.empty()) return best;
  const int start = static_cast<int>(moves.row_start.size());
  if (!moves.down_one.empty()) {
    consider(Down::from_row_start_each, start + rows * static_cast<int>(moves.down_one.size()), 1);
  }
  if (moves.down.usable()) consider(Down::from_row_start_by, start + moves.down.cost(rows), 1);
  return best;
}

// The shortest move along a row, if the terminal has one that gets there.
std::optional<Presenter::Move> Presenter::cheapest_along(int from_column, int to_column) const {
  if (from_column == to_column) return Move{Down::none, Along::none, 0};
  const RowMoves& moves = caps_.row_moves;
  std::optional<Move> best;
  const auto consider = [&](Along along, int cost) {
    if (!best || cost < best->cost) best = Move{Down::none, along, cost};
  };
  if (moves.column.usable()) consider(Along::column, moves.column.cost(to_column));
  if (moves.forward.usable() && to_column > from_column) {
    consider(Along::forward, moves.forward.cost(to_column - from_column));
  }
  if (to_column == 1 && !moves.row_start.empty()) {
    consider(Along::row_start, static_cast<int>(moves.row_start.size()));
  }
  return best;
}

int Presenter::move_cost(Place from, Place to) const {
  return cheapest_move(from, to).cost;
}

// One cell with its pen: its character in the terminal's set, a frame
// character from the line-drawing set where the set is not UTF-8.
void Presenter::append_cell(std::string& out, const Cell& cell) {
  set_pen(out, pen_for(cell));
  if (charset_.utf8) {
    append_utf8(out, cell.code);
  } else if (block_as_reverse_space(cell.code)) {
    switch_line_set(out, LineSet::off);
    out += ' ';
  } else if (from_line_set(cell.code)) {
    append_line_character(out, cell.code);
  } else {
    switch_line_set(out, LineSet::off);
    append_code(out, cell.code, charset_);
  }
}

// Where the terminal's set is not UTF-8: a shape from the line-drawing set,
// unless the set has a shade of its own for it.
bool Presenter::from_line_set(std::uint8_t code) const {
  if (caps_.lines.shown_for(code) == 0 || caps_.lines.enter.empty()) return false;
  return !shade(code) || charset_.byte_of_code[code] == 0;
}

void Presenter::append_line_character(std::string& out, std::uint8_t code) {
  switch_line_set(out, LineSet::on);
  out += caps_.lines.shown_for(code);
}

void Presenter::switch_line_set(std::string& out, LineSet want) {
  if (charset_.utf8 || line_set_ == want) return;
  out += want == LineSet::on ? caps_.lines.enter : caps_.lines.leave;
  line_set_ = want;
}

// How the terminal shows a cell's attribute. With sixteen colours or more,
// as the PC does; with eight, bright text as bold in its base colour (which
// the Linux console, for one, shows bright). Without colour, bold stands for
// bright text and reverse video for the red background of the highlights and
// the data-sheet frame; a full block is a reverse-video space, so every text
// keeps the terminal's own contrast and every shape stays.
Presenter::Pen Presenter::pen_for(const Cell& cell) const {
  const int attr = visible_bits(cell.attr);
  const int text = attr & 15;
  const int background = attr >> 4;
  const bool bright = (text & 8) != 0;
  Pen pen;
  switch (caps_.colours) {
    case ColourSupport::sixteen:
    case ColourSupport::cube:
    case ColourSupport::direct:
      pen.foreground = ansi_colour(text & 7) + (bright ? 8 : 0);
      pen.background = ansi_colour(background);
      break;
    case ColourSupport::eight:
      pen.foreground = ansi_colour(text & 7);
      pen.background = ansi_colour(background);
      pen.bold = bright;
      break;
    case ColourSupport::none:
      pen.bold = bright;
      pen.reverse = background == 4;
      break;
  }
  if (block_as_reverse_space(cell.code)) pen.reverse = !pen.reverse;
  pen.bold = pen.bold && !caps_.bold.empty();
  pen.reverse = pen.reverse && !caps_.reverse.empty();
  return pen;
}

// Sends only what differs from the pen in force; the attributes can only be
// switched off all together, so a reset comes first where one has to go.
void Presenter::set_pen(std::string& out, const Pen& want) {
  if (pen_ == want) return;
  const std::size_t start = out.size();
  const bool reset = !pen_ || (pen_->bold && !want.bold) || (pen_->reverse && !want.reverse) ||
                     (want.foreground < 0 && pen_->foreground >= 0) ||
                     (want.background < 0 && pen_->background >= 0);
  Pen now = reset ? Pen{} : *pen_;
  if (reset) {
    append_sgr(out, caps_.attributes_off, start);
    if (reset_leaves_line_set_) line_set_ = LineSet::off;
  }
  if (want.bold && !now.bold) append_sgr(out, caps_.bold, start);
  if (want.reverse && !now.reverse) append_sgr(out, caps_.reverse, start);
  if (want.foreground != now.foreground) {
    append_sgr(out, caps_.foreground[static_cast<std::size_t>(want.foreground)], start);
  }
  if (want.background != now.background) {
    append_sgr(out, caps_.background[static_cast<std::size_t>(want.background)], start);
  }
  pen_ = want;
}

void Presenter::reset_pen(std::string& out) {
  out += caps_.attributes_off;
  if (reset_leaves_line_set_) line_set_ = LineSet::off;
  pen_ = Pen{};
}

// Erasing in the default colours is safe on every terminal; the screen's
// own cells are then painted with their backgrounds.
void Presenter::erase_display(std::string& out) {
  reset_pen(out);
  out += caps_.erase_display;
  cursor_ = {};
}

// Whether the terminal surely draws `code` one cell wide: a single-byte set
// always does, UTF-8 terminals differ on box characters.
bool Presenter::narrow(std::uint8_t code) const {
  return !charset_.utf8 || narrow_everywhere(code);
}

// A block the set lacks is a whole cell of ink: a half block too, so that a
// picture keeps its outline at the resolution of cells. Never the
// line-drawing set's block: behind a converter (luit) some terminals show
// its byte as the letter it is, '0' for kitty's.
bool Presenter::block_as_reverse_space(std::uint8_t code) const {
  return !charset_.utf8 && block(code) && charset_.byte_of_code[code] == 0 &&
         !caps_.reverse.empty();
}

Presenter::Place Presenter::place_of(int x, int y) const {
  return Place{(size_.rows - kRows) / 2 + y, (size_.columns - kColumns) / 2 + x};
}

// The first cell from column x on of row y that differs from the record,
// kColumns + 1 where none does. Eight cells at a time are compared as two
// words, then four as one, blink bits left out, and a word that differs is
// looked into.
int Presenter::next_changed(const Cells& cells, int y, int x) const {
  static_assert(sizeof(Cell) == 2 && std::endian::native == std::endian::little);
  constexpr std::uint64_t kVisible = 0x7FFF'7FFF'7FFF'7FFFULL;  // code byte, then attribute
  constexpr int kPerWord = 4;
  const Cell* now = &cells[cell_index(1, y)];
  const Cell* was = &shown_[cell_index(1, y)];
  // The bits in which the four cells from column `from` on differ.
  const auto difference = [&](int from) {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, now + (from - 1), sizeof a);
    std::memcpy(&b, was + (from - 1), sizeof b);
    return a ^ b;
  };
  while (x + 2 * kPerWord - 1 <= kColumns &&
         ((difference(x) | difference(x + kPerWord)) & kVisible) == 0) {
    x += 2 * kPerWord;
  }
  while (x + kPerWord - 1 <= kColumns && (difference(x) & kVisible) == 0) x += kPerWord;
  while (x <= kColumns && !changed(cells, y, x)) ++x;
  return x;
}

bool Presenter::changed(const Cells& cells, int y, int x) const {
  const Cell& now = cells[cell_index(x, y)];
  const Cell& was = shown_[cell_index(x, y)];
  return now.code != was.code || visible_bits(now.attr) != was.attr;
}

}  // namespace tavelin
