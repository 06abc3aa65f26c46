// The controlling terminal as a file descriptor: its saved modes, raw mode
// and the way back, its size, and byte transfer.
#pragma once

#include <termios.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "terminal/presenter.h"
#include "terminal/restore.h"

namespace tavelin {

// Sent on entering raw mode unless the terminal's own bytes are given:
// autowrap off, so the bottom-right cell never scrolls the screen.
inline constexpr std::string_view kEnterSequence = "\x1b[?7l";

// Raw mode made from the modes the terminal had: bytes arrive one by one,
// unechoed and untranslated, with no signal keys; output processing stays as
// it was.
termios raw_modes(const termios& original);

class Tty {
 public:
  // Opens /dev/tty, saves its modes and prepares the restore routine for
  // them; `enter` is what enters raw mode on this terminal (the restore
  // routine holds the way back). Throws NoTerminal when there is no
  // controlling terminal.
  explicit Tty(std::string enter = std::string(kEnterSequence));
  // Leaves raw mode and closes the terminal.
  ~Tty();
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;

  int fd() const { return fd_; }

  // Raw mode and the enter sequence; also to take the terminal back after a
  // resume or an outside command, whatever its modes were meanwhile.
  void enter_raw();
  // Back to the saved modes with the leave sequence (the restore routine).
  void leave_raw();

  // The size the terminal reports now; 0×0 when it reports none.
  TermSize size() const;
  // Reads what is there without waiting: the count, 0 at end of input or
  // after a hang-up, -1 when nothing is there yet.
  long read_some(char* buffer, std::size_t capacity);
  // Hands all bytes to the terminal, waiting while its queue is full. Gives
  // up when the terminal is gone. While it waits it also watches the ending
  // descriptor, if one is set.
  void write_all(std::string_view bytes);
  // A write that waits for the terminal calls `act` once `fd` is readable.
  // `act` ends the program, or returns when the ending has to wait; the
  // write then waits for the terminal alone.
  void end_writes_on(int fd, std::function<void()> act);
  // The terminal has been hung up (its other side closed).
  bool hung_up() const;

 private:
  int fd_ = -1;
  termios original_{};
  int ending_fd_ = -1;
  std::function<void()> end_;
  std::string enter_;
};

}  // namespace tavelin
