// The real terminal behind the console: the controlling terminal in raw mode,
// the presenter that shows the console model on it, the key decoder that reads
// it, the speaker, the clock, and the signals that must leave it intact.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen/console.h"
#include "screen/devices.h"
#include "terminal/capabilities.h"
#include "terminal/charset.h"
#include "terminal/presenter.h"

namespace tavelin {

// There is no controlling terminal to run on.
class NoTerminal : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// How the terminal at hand is driven: what it can do and the character set
// it speaks.
struct TerminalSetting {
  Capabilities caps;
  Charset charset;
};

// Reads TERM (through the terminal database), NO_COLOR and the locale.
// Throws NoTerminal, with a one-line reason that names TERM, when the
// terminal cannot show the screens; nothing is written anywhere.
TerminalSetting read_terminal_setting();

class Terminal : public Devices {
 public:
  // Reads the terminal's setting, opens /dev/tty, saves its modes, enters raw
  // mode and installs the signal handling. Throws NoTerminal when there is
  // no terminal or it cannot show the screens, before anything is sent to
  // it. Only one may be open (std::logic_error otherwise).
  static std::unique_ptr<Terminal> open(const Console& console);
  ~Terminal() override;  // restores the terminal

  // Makes the console's picture visible: sends what changed, in one write.
  // Until something is drawn on the console, the terminal keeps the picture
  // it had when opened, or that the last outside command left, as a PC
  // screen would.
  virtual void flush() = 0;
  // Runs the program file `path` with the words `argv` (argv[0] first)
  // straight, without a shell, and waits for it, with the terminal in its
  // normal mode meanwhile. A stop of the job stops both; termination waits
  // if deferred. Returns the wait status, -1 when it could not start; the
  // result is not judged.
  virtual int run_program(const std::string& path, const std::vector<std::string>& argv) = 0;
  // Gives the terminal back as it was found (modes, colours, cursor,
  // autowrap). Harmless to call twice.
  virtual void restore() = 0;
  // Gives the terminal back for good, at the program's end: restore(), with
  // the cursor first at column 1 of the line below the last row of the
  // picture on the terminal (ours, or what an outside command left in the
  // same place), so that the shell's prompt starts on a line of its own.
  // Every other ending (a signal, a crash, end of input, exit) does the same.
  virtual void hand_back() = 0;
  // Endings leave the cursor where the picture put it: for a program that
  // another one runs, which hands the terminal back itself.
  virtual void leave_cursor_at_end() = 0;
  // Acts on a termination request that arrived while none could be acted on
  // (during a companion run): restores and ends the program by it.
  virtual void honour_pending_termination() = 0;
  // Defers termination requests (SIGTERM, SIGHUP, SIGINT, SIGQUIT) until
  // honour_pending_termination() while true.
  virtual void defer_termination(bool defer) = 0;

  // The terminal's size as last read: at opening, on a resize, on resuming.
  virtual TermSize size() const = 0;
  // What ending at end of input or a hang-up does after the restore: by
  // default nothing more; the program then exits with status 0.
  virtual void set_end_of_input(std::function<void()> action) = 0;
};

}  // namespace tavelin
