// The presenter: computes the bytes that make a terminal show the console
// model, sending only what differs from its record of what the terminal
// already shows. Pure: the console and the terminal's size go in, bytes come
// out; the caller writes them with one write.
//
// What differs between terminals comes in as two plain values: the
// terminal's capabilities (cursor addressing, colours, attributes, the
// line-drawing set) and its character set. A frame assumes autowrap off (set
// by the terminal layer), or on a terminal that wraps at once, never writes
// its bottom-right cell straight. On a terminal without UTF-8, frames are
// drawn with the line-drawing set; full and half blocks are the set's own
// or else a reverse-video space, a whole cell in the text colour, so that
// pictures keep their outline cell by cell; shades are the set's own or the
// line-drawing set's checkerboard; no other byte of 0x80 or above than the
// set's own is ever sent.
// The 80×25 screen stands centred on a larger terminal, the rest blank in the
// default colours; a smaller terminal shows a one-line notice of the size
// needed and the size it has.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "screen/console.h"
#include "terminal/capabilities.h"
#include "terminal/charset.h"
#include "terminal/term_size.h"

namespace tavelin {

// The terminal row that a frame's picture ends on at this size: the row of
// the screen's first `screen_rows` rows that is lowest, or the notice's row
// on a terminal too small for the screen; 0 where a frame draws nothing.
int last_row_drawn(TermSize size, int screen_rows = kRows);

// Whether a terminal of this size shows the 80×25 screen; a smaller one
// shows the size notice.
bool fits_the_screen(TermSize size);

// The console's last row in use: the lowest that holds anything but blanks on
// black (the rows below look as a terminal's empty lines do), or the
// cursor's row when that is lower, since text written ends there.
int last_row_in_use(const Console& console);

class Presenter {
 public:
  explicit Presenter(Capabilities caps = xterm_capabilities(), Charset charset = utf8_charset());

  // The bytes that bring the terminal from its recorded state to the
  // console's cells, cursor and pending bells. Updates the record.
  std::string frame(const Console& console, TermSize size);
  // The terminal's cells, cursor and attribute are unknown (after an outside
  // command, a resume or a resize): the next frame repaints everything.
  void invalidate();

 private:
  // What the terminal is known to show as a whole.
  enum class Shows { unknown, screen, notice };
  // A terminal position, 1-based; 0 where it is not known.
  struct Place {
    int row = 0;
    int column = 0;
    friend bool operator==(const Place&, const Place&) = default;
  };
  // The terminal's graphic rendition: colours by ANSI number (-1: the
  // default colour) and the attributes that stand in for colours.
  struct Pen {
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool reverse = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  // Whether the line-drawing set is switched in.
  enum class LineSet { unknown, off, on };

  // Which cells of the rows a paint looks at: all of them painted, only the
  // changed ones of rows the console changed, or the changed ones of every row.
  enum class Paint { everything, changed_rows, every_row };

  void show_screen(std::string& out, const Console& console);
  void show_notice(std::string& out);
  void paint_rows(std::string& out, const Console& console, Paint paint);
  // A set of the screen's rows, row y as bit y - 1.
  using RowSet = std::uint32_t;
  static constexpr RowSet kAllRows = (RowSet{1} << kRows) - 1;
  RowSet rows_changed_since_shown(const Console& console) const;
  bool row_may_differ(int y) const;
  int run_end(const Cells& cells, int y, int x, bool everything) const;
  bool cheaper_to_rewrite(const Cells& cells, int y, int gap_begin, int gap_end) const;
  void paint_run(std::string& out, const Cells& cells, int y, int x_begin, int x_end);
  int repeat_cell(std::string& out, const Cells& cells, int y, int x, int x_end, int text_bytes);
  bool is_last_cell(int x, int y) const;
  void paint_last_cell(std::string& out, const Cells& cells, int y);
  void move_to(std::string& out, Place place);
  // A move of the cursor: anywhere at once, or first down (keeping the
  // column, or from the row's start) and then along the row.
  enum class Down { absolute, none, same_column, from_row_start_each, from_row_start_by };
  enum class Along { none, column, forward, row_start };
  struct Move {
    Down down = Down::absolute;
    Along along = Along::none;
    int cost = 0;
  };
  Move cheapest_move(Place from, Place to) const;
  std::optional<Move> cheapest_along(int from_column, int to_column) const;
  int move_cost(Place from, Place to) const;
  void append_cell(std::string& out, const Cell& cell);
  bool from_line_set(std::uint8_t code) const;
  void append_line_character(std::string& out, std::uint8_t code);
  void switch_line_set(std::string& out, LineSet want);
  // Erasing in colour, where the terminal has it (bce).
  bool clear_in_one_colour(std::string& out, const Console& console, bool everything);
  int best_clear_colour(const Console& console, bool everything) const;
  bool more_cells_differ_than(const Console& console, int limit) const;
  int erase_blanks(std::string& out, const Cells& cells, int y, int x, int x_end);
  bool erasable_in(std::uint8_t attr) const;
  Pen pen_for(const Cell& cell) const;
  void set_pen(std::string& out, const Pen& want);
  void reset_pen(std::string& out);
  void erase_display(std::string& out);
  bool narrow(std::uint8_t code) const;
  bool block_as_reverse_space(std::uint8_t code) const;
  Place place_of(int x, int y) const;
  int next_changed(const Cells& cells, int y, int x) const;
  bool changed(const Cells& cells, int y, int x) const;

  Shows shows_ = Shows::unknown;
  TermSize size_{};
  Cells shown_{};  // the centred 80×25 area, valid while shows_ == screen
  // The console shown_ was last brought up to, and its revision then: rows
  // it has not changed since hold what shown_ holds.
  std::uint64_t shown_identity_ = 0;
  unsigned long shown_revision_ = 0;
  // The rows the frame being made has to look at: those changed since then.
  RowSet rows_may_differ_ = kAllRows;
  Place cursor_{};
  std::optional<Pen> pen_;  // nothing while not known
  LineSet line_set_ = LineSet::unknown;
  Capabilities caps_;
  Charset charset_;
  // The reset of attributes also switches the line-drawing set off.
  bool reset_leaves_line_set_ = false;
  unsigned bells_rung_ = 0;
};

}  // namespace tavelin
