// The one routine that gives the terminal back, and the little state it needs,
// kept where a signal handler can reach it. Everything here is
// async-signal-safe, and nothing here waits long for a terminal that has
// stopped reading.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string_view>

namespace tavelin {

// Sent on leaving raw mode unless the terminal's own bytes are set: default
// colours, autowrap on, cursor visible.
inline constexpr std::string_view kLeaveSequence = "\x1b[0m\x1b[?7h\x1b[?25h";
// The longest leave sequence kept; a longer one is cut to kLeaveSequence.
inline constexpr std::size_t kLeaveSequenceLimit = 128;

// The bytes that leave raw mode on this terminal (from its capabilities),
// copied where the restore routine reaches them. Call before raw mode is
// first noted (note_raw): until then the routine sends nothing.
void set_leave_sequence(std::string_view bytes) noexcept;
// How this terminal resets its colours and places the cursor (decimal
// numbers between prefix, middle and suffix), for the hand-back's move to
// the line below the picture. Call before raw mode is first noted.
struct HandBackMove {
  std::string_view reset;
  std::string_view prefix;
  std::string_view middle;
  std::string_view suffix;
  bool row_first = true;
  int origin = 1;
};
void set_hand_back_move(const HandBackMove& move) noexcept;

// The terminal `restore_terminal` works on, and the modes it goes back to.
// The modes are copied before the terminal counts as changed.
void arm_restore(int fd, const termios& original) noexcept;
void disarm_restore() noexcept;

// Raw mode is on: there is something to undo.
void note_raw(bool raw) noexcept;
// The terminal row the picture on the terminal ends on (1-based), or 0 while
// no picture is known to be there: the shell's prompt belongs on the line
// below it once the program has ended.
void note_last_row(int row) noexcept;

// Silences the speaker (system/speaker.h), sends the leave sequence and sets
// the saved modes, each only if it is needed. Idempotent; safe in a signal handler. Output the
// terminal does not take within a moment is discarded, so that the leave
// sequence gets through and the routine returns.
void restore_terminal() noexcept;
// restore_terminal() at the program's end: first the cursor goes to column 1
// of the line below the last row noted (a line feed that scrolls once when
// that row is the terminal's last), in the default colours.
void hand_back_terminal() noexcept;

}  // namespace tavelin
