// The presenter: computes the bytes that make a terminal show the console
// model, sending only what differs from its record of what the terminal
// already shows. Pure: the console and the terminal's size go in, bytes come
// out; the caller writes them with one write.
//
// What a frame assumes of the terminal: UTF-8, autowrap off (set by the
// terminal layer), the 16 standard colours with 90–97 as bright text.
// The 80×25 screen stands centred on a larger terminal, the rest blank in the
// default colours; a smaller terminal shows a one-line notice of the size
// needed and the size it has.
#pragma once

#include <cstdint>
#include <string>

#include "console.h"

namespace tavelin {

struct TermSize {
  int columns = 0;
  int rows = 0;
  friend bool operator==(const TermSize&, const TermSize&) = default;
};

// The terminal row that a frame's picture ends on at this size: the
// screen's last row, or the notice's row on a terminal too small for the
// screen; 0 where a frame draws nothing.
int last_row_drawn(TermSize size);

class Presenter {
 public:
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
  // The pen is not any PC attribute: default colours, or not known.
  static constexpr int kNoPen = -1;

  void show_screen(std::string& out, const Console& console);
  void show_notice(std::string& out);
  void paint_rows(std::string& out, const Cells& cells, bool everything);
  int run_end(const Cells& cells, int y, int x, bool everything) const;
  bool cheaper_to_rewrite(const Cells& cells, int y, int gap_begin, int gap_end) const;
  void paint_run(std::string& out, const Cells& cells, int y, int x_begin, int x_end);
  void move_to(std::string& out, Place place);
  void set_pen(std::string& out, std::uint8_t attr);
  void reset_pen(std::string& out);
  Place place_of(int x, int y) const;
  bool changed(const Cells& cells, int y, int x) const;

  Shows shows_ = Shows::unknown;
  TermSize size_{};
  Cells shown_{};  // the centred 80×25 area, valid while shows_ == screen
  Place cursor_{};
  int pen_ = kNoPen;
  unsigned bells_rung_ = 0;
};

}  // namespace tavelin
