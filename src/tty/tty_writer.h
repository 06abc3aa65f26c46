// The terminal's output side: the presenter that turns the console model into
// the bytes of what changed, the flush that sends them in one write, and a
// write that gives way to an ending while the terminal does not read.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "screen/console.h"
#include "terminal/capabilities.h"
#include "terminal/charset.h"
#include "terminal/presenter.h"
#include "terminal/term_size.h"

namespace tavelin {

class TtyWriter {
 public:
  // Shows `console` on `fd` (the terminal, non-blocking) of size `size`;
  // `enter` is what enters raw mode on this terminal. Until something is
  // drawn on the console after its revision `opened_at` (when the terminal
  // was opened), the terminal keeps the picture it has.
  TtyWriter(int fd, const Console& console, const Capabilities& caps, const Charset& charset,
            std::string enter, TermSize size, unsigned long opened_at);

  // Raw modes are set: the enter sequence goes out ahead of the next frame,
  // in the same write (only the frames need what it switches).
  void enter_with_next_frame() { enter_due_ = true; }
  // Makes the console's picture visible: sends what changed, in one write.
  void flush();
  // Whether the next flush has a picture of ours to send: the console has
  // changed since the terminal last showed someone else's.
  bool has_own_picture() const { return console_.revision() != foreign_revision_; }
  // Whether the console has changed since the last flush.
  bool drawn_since_frame() const { return console_.revision() != flushed_revision_; }

  TermSize size() const { return size_; }
  // The terminal's picture is unknown now (a resize, a resume, an outside
  // command): the next flush repaints it whole at `size`.
  void repaint_at(TermSize size);
  // An outside command ended: what it left on the terminal stands where our
  // picture would, until the console changes.
  void outside_picture_shown();
  // Endings leave the cursor where the picture put it.
  void leave_cursor_at_end();

  // A write that waits for the terminal calls `act` once `fd` is readable.
  // `act` throws the ending, or returns when it has to wait; the write then
  // waits for the terminal alone.
  void end_writes_on(int fd, std::function<void()> act);

 private:
  // Hands all bytes to the terminal, waiting while its queue is full. Gives
  // up when the terminal is gone.
  void write_all(std::string_view bytes);
  // A picture now stands on the terminal at its present size, its first
  // `rows_in_use` rows of the screen holding what was drawn.
  void note_picture(int rows_in_use = kRows);

  int fd_;
  const Console& console_;
  Presenter presenter_;
  std::string enter_;
  TermSize size_;
  // The console's revision when the terminal last showed someone else's
  // picture: at opening, and when an outside command ended.
  unsigned long foreign_revision_;
  unsigned long flushed_revision_ = 0;  // the console's revision at the last flush
  bool enter_due_ = false;              // the enter sequence goes with the next frame
  bool cursor_at_end_ = true;           // endings put the cursor below the picture
  int ending_fd_ = -1;
  std::function<void()> end_;
};

}  // namespace tavelin
