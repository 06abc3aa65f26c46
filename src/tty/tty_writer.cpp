/*
 * Sends the console's changes to a non-blocking terminal. Revision numbers decide whether a flush
 * has a picture to send; the presenter builds its bytes, and write_all loops until the terminal
 * has taken them or is gone.
 */
#include "tty/tty_writer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "tty/restore.h"

namespace tavelin {

TtyWriter::TtyWriter(int fd, const Console& console, const Capabilities& caps,
                     const Charset& charset, std::string enter, TermSize size,
                     unsigned long opened_at)
    : fd_(fd),
      console_(console),
      presenter_(caps, charset),
      enter_(std::move(enter)),
      size_(size),
      foreign_revision_(opened_at) {}

void TtyWriter::flush() {
  // Recorded even when nothing is sent, so drawn_since_frame() turns false here either way.
  flushed_revision_ = console_.revision();
  if (!has_own_picture()) return;
  std::string bytes = presenter_.frame(console_, size_);
  if (bytes.empty()) return;
  // An empty frame has already returned, so the enter sequence stays due until there are bytes to
  // carry it.
  if (enter_due_) {
    bytes.insert(0, enter_);
    enter_due_ = false;
  }
  // Noted before the write, since end_() may throw out of it with the frame half sent.
  note_picture(last_row_in_use(console_));
  write_all(bytes);
}

void TtyWriter::repaint_at(TermSize size) {
  size_ = size;
  presenter_.invalidate();
}

void TtyWriter::outside_picture_shown() {
  foreign_revision_ = console_.revision();
  note_picture();
}

// Clearing the flag also stops later pictures from noting their last row.
void TtyWriter::leave_cursor_at_end() {
  cursor_at_end_ = false;
  note_last_row(0);
}

void TtyWriter::note_picture(int rows_in_use) {
  if (cursor_at_end_) note_last_row(last_row_drawn(size_, rows_in_use));
}

void TtyWriter::write_all(std::string_view bytes) {
  // A terminal that stops reading (a stalled link, a reader that no longer
  // reads) keeps this wait going for ever; an ending must still get through.
  bool watching = ending_fd_ >= 0;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      pollfd watched[2] = {{fd_, POLLOUT, 0}, {ending_fd_, POLLIN, 0}};
      ::poll(watched, watching ? 2 : 1, -1);
      if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return;
      // Polled no more once end_() returns: a descriptor still readable would wake every poll at
      // once.
      if (watching && watched[1].revents != 0) {
        watching = false;
        end_();
      }
    } else if (!(n < 0 && errno == EINTR)) {
      return;  // the terminal is gone; the next read sees it
    }
  }
}

void TtyWriter::end_writes_on(int fd, std::function<void()> act) {
  ending_fd_ = fd;
  end_ = std::move(act);
}

}  // namespace tavelin
