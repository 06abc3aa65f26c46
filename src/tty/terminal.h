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

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screen/console.h"
#include "screen/devices.h"
#include "system/clock.h"
#include "system/speaker.h"
#include "terminal/capabilities.h"
#include "terminal/charset.h"
#include "terminal/term_size.h"
#include "tty/child_runner.h"
#include "tty/no_terminal.h"
#include "tty/signals.h"
#include "tty/terminfo.h"
#include "tty/tty.h"
#include "tty/tty_reader.h"
#include "tty/tty_writer.h"

namespace tavelin {

// How a program uses the terminal beyond the screens' own needs.
struct TerminalOptions {
  // At the end the cursor goes to the line below the picture, so that the
  // shell's prompt starts on a line of its own. Off for a program that
  // another one runs, which hands the terminal back itself: its endings leave
  // the cursor where the picture put it.
  bool cursor_below_at_end = true;
  // The terminal is read one byte at a time, and only while no whole key
  // waits: what was typed after the keys taken stays in the terminal for
  // whoever reads it next (the program that ran this one, or the shell). For
  // a program that takes one key and ends.
  bool hand_over_at_key_boundary = false;
};

// The console's devices on the controlling terminal: the keyboard read
// through the reader, the picture sent through the writer, the children run
// by the child runner, the signals routed to whichever has to act on them,
// and the speaker and the clock beside them.
class Terminal final : public Devices {
 public:
  // Opens /dev/tty, finds TERM's entry in the terminal database, reads
  // LINES and COLUMNS, saves the terminal's modes and installs the signal
  // handling. The terminal itself is left as it is until the program first
  // shows or reads something (then raw mode, the enter sequence with the
  // first frame): a companion run before that finds it exactly as the
  // program was started, and while the first one runs the entry's record is
  // read in the colours wished for (NO_COLOR, TAVELIN_COLOURS=terminal,
  // COLORTERM). Throws NoTerminal when there is no terminal (said first,
  // whatever TERM holds) or it cannot show the screens, before anything is
  // sent to it. Only one may be open (std::logic_error otherwise).
  static std::unique_ptr<Terminal> open(const Console& console, TerminalOptions options = {});
  ~Terminal() override;  // restores the terminal
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Makes the console's picture visible: sends what changed, in one write.
  // Until something is drawn on the console, the terminal keeps the picture
  // it had when opened, or that the last outside command left, as a PC
  // screen would.
  void flush();
  // Runs the program file `path` with the words `argv` (argv[0] first)
  // straight, without a shell, and waits for it, with the terminal in its
  // normal mode meanwhile. A stop of the job stops both. A termination
  // request (SIGTERM, SIGHUP, SIGINT, SIGQUIT …) that comes meanwhile waits
  // until the program has ended and the terminal is taken back, then ends
  // this one as it would have (a thrown Ending). Returns the wait status, -1
  // when it could not start; the result is not judged.
  int run_program(const std::string& path, const std::vector<std::string>& argv);
  // Gives the terminal back as it was found (modes, colours, cursor,
  // autowrap). Harmless to call twice.
  void restore();
  // Gives the terminal back for good, at the program's end: restore(), with
  // the cursor first at column 1 of the line below the last row of the
  // picture on the terminal (ours, or what an outside command left in the
  // same place), unless the options keep it where it is. Main does so on
  // every Ending; a crash and an exit do the same.
  void hand_back();

  // The terminal's size as last read: at opening, on a resize, on resuming.
  // While it is too small for the screen, a notice shows instead, and no key
  // reaches the screens but Ctrl-C, which interrupts the program.
  TermSize size() const;

  // Reads on, byte by byte, until no key is left half read (or its time is
  // up), so that the next reader of the terminal starts at a key boundary.
  void read_to_key_boundary();

  int read_key() override;
  bool key_waiting() override;
  int peek_key() override;
  void wait_for_key(std::chrono::milliseconds timeout) override;
  void sound(unsigned hz) override;
  void nosound() override;
  bool audible() const override;
  void delay(unsigned ms) override;
  TimeOfDay gettime() override;
  Date getdate() override;
  std::chrono::milliseconds until_next_second() override;

 private:
  Terminal(int fd, const Console& console, FoundEntry entry, TerminalOptions options);

  TtyWriter& writer();
  void finish_setting();

  bool key_for_the_screens();
  void flush_unless_typeahead();
  void pump(std::optional<TtyReader::Clock::time_point> until);
  void act_on_signals();
  void take_back();
  void take_unless_taken();
  void repaint_after(bool modes_lost);
  void suspend();
  void end_if_asked();
  [[noreturn]] void terminate_by(int signo);

  const Console& console_;
  // The console's revision when the terminal was opened: the terminal keeps
  // its picture until the console changes from it.
  const unsigned long opened_at_;
  const TerminalOptions options_;
  const Charset charset_;
  Tty tty_;
  SignalWatch signals_;
  Speaker speaker_;
  TtyReader reader_;
  // The entry found at opening, until its record is read and the writer made.
  std::optional<FoundEntry> entry_;
  std::optional<TtyWriter> writer_;
  ChildRunner children_;
  // The clock's local time, broken down once a minute: it is read every second.
  MinuteClock clock_;
  // Termination requests wait while a child runs on the terminal.
  bool deferred_ = false;
  // Raw mode has been entered once: the terminal is the program's.
  bool taken_ = false;
};

}  // namespace tavelin
