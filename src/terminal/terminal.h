// The real terminal behind the console: the controlling terminal in raw mode,
// the presenter that shows the console model on it, the key decoder that reads
// it, the companion runs, and the signals that must leave it intact; with the
// speaker and the clock, the console's devices.
//
// The program's endings that the terminal meets (the end of its input, a
// hang-up, a termination signal taken in the main flow) leave its waits,
// flushes and runs as a thrown Ending (screen/ending.h), as the break key
// leaves kbhit: main hands the terminal back and ends by it. Nothing here
// ends the process.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "screen/console.h"
#include "screen/devices.h"
#include "terminal/capabilities.h"
#include "terminal/charset.h"
#include "terminal/no_terminal.h"
#include "terminal/term_size.h"

namespace tavelin {

// The environment variable that keeps the terminal's own palette (its value
// "terminal"); the command line's --colours sets it, so companions follow.
inline constexpr const char* kColoursVariable = "TAVELIN_COLOURS";

// How the terminal at hand is driven: what it can do and the character set
// it speaks.
struct TerminalSetting {
  Capabilities caps;
  Charset charset;
  // The size to draw for where the terminal reports none.
  TermSize size_fallback;
};

// Reads TERM (through the terminal database), the colour wishes (NO_COLOR,
// TAVELIN_COLOURS=terminal, COLORTERM), LINES and COLUMNS, and the locale.
// Throws NoTerminal, with a one-line reason that names TERM, when the
// terminal cannot show the screens; nothing is written anywhere.
TerminalSetting read_terminal_setting();

class Terminal : public Devices {
 public:
  // Reads the terminal's setting, opens /dev/tty, saves its modes, enters raw
  // mode and installs the signal handling. Throws NoTerminal when there is
  // no terminal (said first, whatever TERM holds) or it cannot show the
  // screens, before anything is sent to it. Only one may be open
  // (std::logic_error otherwise).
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
  // Main does so on every Ending; a crash and an exit do the same.
  virtual void hand_back() = 0;
  // Endings leave the cursor where the picture put it: for a program that
  // another one runs, which hands the terminal back itself.
  virtual void leave_cursor_at_end() = 0;
  // Acts on a termination request that arrived while none could be acted on
  // (during a companion run): throws Ending::by_signal of it.
  virtual void honour_pending_termination() = 0;
  // Defers termination requests (SIGTERM, SIGHUP, SIGINT, SIGQUIT) until
  // honour_pending_termination() while true.
  virtual void defer_termination(bool defer) = 0;

  // The terminal's size as last read: at opening, on a resize, on resuming.
  // While it is too small for the screen, a notice shows instead, and no key
  // reaches the screens but Ctrl-C, which interrupts the program.
  virtual TermSize size() const = 0;

  // From now on the terminal is read one byte at a time, and only while no
  // whole key waits: what was typed after the keys taken stays in the
  // terminal for whoever reads it next (the program that ran this one, or
  // the shell). For a program that takes one key and ends.
  virtual void read_sparingly() = 0;
  // Reads on, byte by byte, until no key is left half read (or its time is
  // up), so that the next reader of the terminal starts at a key boundary.
  virtual void read_to_key_boundary() = 0;
};

}  // namespace tavelin
