#include "tty/restore.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "system/speaker.h"

namespace tavelin {
namespace {

// Written by the main flow only while no restore can run from it, read by
// handlers: plain sig_atomic_t flags and a modes copy made before arming.
volatile std::sig_atomic_t armed_fd = -1;
volatile std::sig_atomic_t raw_on = 0;
volatile std::sig_atomic_t last_row = 0;
termios saved_modes{};
// Precomputed when the terminal opens, so the handler only copies bytes out.
char leave_bytes[kLeaveSequenceLimit] = {};
std::size_t leave_length = 0;

// Bytes of one piece of the hand-back move, kept beside their length.
struct Held {
  char bytes[16] = {};
  std::size_t length = 0;
};
// The hand-back's reset of colours and its cursor addressing (row;column):
// ANSI unless the terminal's own are set.
struct HandBack {
  Held reset{"\x1b[0m", 4};
  Held prefix{"\x1b[", 2};
  Held middle{";", 1};
  Held suffix{"H", 1};
  bool row_first = true;
  int origin = 1;
} hand_back;
// The four pieces, two decimal numbers and the line feed.
constexpr std::size_t kDecimalDigits = 12;
constexpr std::size_t kHandBackLimit = 4 * sizeof(Held::bytes) + 2 * kDecimalDigits + 1;

std::string_view held(const Held& piece) noexcept {
  return {piece.bytes, piece.length};
}

bool hold(Held& piece, std::string_view bytes) noexcept {
  if (bytes.size() > sizeof piece.bytes) return false;
  for (std::size_t i = 0; i < bytes.size(); ++i) piece.bytes[i] = bytes[i];
  piece.length = bytes.size();
  return true;
}

std::string_view leave_sequence_in_force() noexcept {
  return leave_length != 0 ? std::string_view(leave_bytes, leave_length) : kLeaveSequence;
}

// How long the way back waits for the terminal to take its few bytes. A
// terminal that reads at all takes them at once; one that has stopped (a
// stalled link, a reader that no longer reads) must not hold an ending up.
constexpr long kPatienceMs = 50;

long now_ms() noexcept {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// A short write that waits a moment for room, then discards what the
// terminal has not taken yet to make room: a picture nobody reads is worth
// less than the modes and the cursor given back.
void write_briefly(int fd, std::string_view bytes) noexcept {
  const long give_up = now_ms() + kPatienceMs;
  bool discarded = false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n >= 0 || errno != EAGAIN) return;  // the terminal is gone
    if (const long left = give_up - now_ms(); left > 0) {
      pollfd out{fd, POLLOUT, 0};
      ::poll(&out, 1, static_cast<int>(left));
    } else if (!discarded) {
      ::tcflush(fd, TCOFLUSH);
      discarded = true;
    } else {
      return;
    }
  }
}

// Appends `text` at `out` and returns the end; the caller sizes the buffer.
char* append(char* out, std::string_view text) noexcept {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* append_decimal(char* out, int n) noexcept {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

void undo(std::string_view leave) noexcept {
  const int saved_errno = errno;
  // Each step is marked done only after it is: a crash in the middle repeats
  // a step rather than skipping one.
  silence_speaker();
  const int fd = armed_fd;
  if (fd >= 0 && raw_on) {
    write_briefly(fd, leave);
    ::tcsetattr(fd, TCSANOW, &saved_modes);
    raw_on = 0;
  }
  errno = saved_errno;
}

}  // namespace

void set_leave_sequence(std::string_view bytes) noexcept {
  if (bytes.size() > kLeaveSequenceLimit) bytes = kLeaveSequence;
  for (std::size_t i = 0; i < bytes.size(); ++i) leave_bytes[i] = bytes[i];
  leave_length = bytes.size();
}

void set_hand_back_move(const HandBackMove& move) noexcept {
  HandBack set;
  if (!hold(set.reset, move.reset) || !hold(set.prefix, move.prefix) ||
      !hold(set.middle, move.middle) || !hold(set.suffix, move.suffix)) {
    return;  // pieces longer than any terminal's: keep the ANSI ones
  }
  set.row_first = move.row_first;
  set.origin = move.origin;
  hand_back = set;
}

void arm_restore(int fd, const termios& original) noexcept {
  saved_modes = original;
  armed_fd = fd;
}

void disarm_restore() noexcept {
  armed_fd = -1;
  raw_on = 0;
  last_row = 0;
}

void note_raw(bool raw) noexcept {
  raw_on = raw ? 1 : 0;
}
void note_last_row(int row) noexcept {
  last_row = row > 0 ? row : 0;
}

void restore_terminal() noexcept {
  undo(leave_sequence_in_force());
}

void hand_back_terminal() noexcept {
  const int row = last_row;
  if (row == 0) {
    undo(leave_sequence_in_force());
    return;
  }
  // The colours are reset first: a line feed on the last row scrolls in a
  // line painted with the current background.
  char bytes[kHandBackLimit + kLeaveSequenceLimit];
  char* end = append(bytes, held(hand_back.reset));
  end = append(end, held(hand_back.prefix));
  end = append_decimal(end, hand_back.row_first ? row - 1 + hand_back.origin : hand_back.origin);
  end = append(end, held(hand_back.middle));
  end = append_decimal(end, hand_back.row_first ? hand_back.origin : row - 1 + hand_back.origin);
  end = append(end, held(hand_back.suffix));
  end = append(end, "\n");
  end = append(end, leave_sequence_in_force());
  undo({bytes, static_cast<std::size_t>(end - bytes)});
}

}  // namespace tavelin
