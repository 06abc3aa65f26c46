// The controlling terminal as a device: opened, its saved modes, raw mode and
// the way back, its size. Bytes move through the reader and the writer.
#pragma once

#include <termios.h>

#include "terminal/term_size.h"

namespace tavelin {

// Raw mode made from the modes the terminal had: bytes arrive one by one,
// unechoed and untranslated, with no signal keys; output processing stays as
// it was.
termios raw_modes(const termios& original);

// Opens the controlling terminal (/dev/tty, non-blocking) for a Tty to adopt.
// Throws NoTerminal, with a message that says so plainly, when this process
// has no controlling terminal to run on.
int open_controlling_terminal();

class Tty {
 public:
  // Adopts `fd`, the controlling terminal opened by
  // open_controlling_terminal(), saves its modes and arms the restore routine
  // for them. `size_fallback`: the size to give where the terminal reports
  // none (see window_size.h). Throws NoTerminal (the terminal closed) when
  // its modes cannot be read.
  explicit Tty(int fd, TermSize size_fallback = {});
  // Leaves raw mode and closes the terminal.
  ~Tty();
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;

  int fd() const { return fd_; }

  // Raw modes; also to take the terminal back after a resume or an outside
  // command, whatever its modes were meanwhile. The enter sequence that goes
  // with them is the writer's to send.
  void enter_raw();
  // Back to the saved modes with the leave sequence (the restore routine).
  void leave_raw();

  // The size the terminal reports now; where it reports none (0), that of
  // the fallback.
  TermSize size() const;
  // The terminal has been hung up (its other side closed).
  bool hung_up() const;

 private:
  int fd_ = -1;
  termios original_{};
  TermSize fallback_{};
};

}  // namespace tavelin
