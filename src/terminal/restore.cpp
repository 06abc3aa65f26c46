#include "restore.h"

#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace tavelin {
namespace {

// Written by the main flow only while no restore can run from it, read by
// handlers: plain sig_atomic_t flags and a modes copy made before arming.
volatile std::sig_atomic_t armed_fd = -1;
volatile std::sig_atomic_t raw_on = 0;
volatile std::sig_atomic_t sounding = 0;
termios saved_modes{};

// A short write that tolerates a full output queue for a moment but never
// hangs on a terminal that does not drain.
void write_briefly(int fd, std::string_view bytes) noexcept {
  int patience = 10;
  while (!bytes.empty() && patience > 0) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{fd, POLLOUT, 0};
      ::poll(&out, 1, 20);
      --patience;
    } else {
      return;  // the terminal is gone
    }
  }
}

}  // namespace

void arm_restore(int fd, const termios& original) noexcept {
  saved_modes = original;
  armed_fd = fd;
}

void disarm_restore() noexcept {
  armed_fd = -1;
  raw_on = 0;
  sounding = 0;
}

void note_raw(bool raw) noexcept {
  raw_on = raw ? 1 : 0;
}
void note_sounding(bool on) noexcept {
  sounding = on ? 1 : 0;
}

void restore_terminal() noexcept {
  const int saved_errno = errno;
  const int fd = armed_fd;
  if (fd >= 0) {
    // Each flag is cleared only after its undo is done: a crash in the middle
    // repeats a step rather than skipping one.
    if (sounding) {
      ::ioctl(fd, KIOCSOUND, 0);
      sounding = 0;
    }
    if (raw_on) {
      write_briefly(fd, kLeaveSequence);
      ::tcsetattr(fd, TCSANOW, &saved_modes);
      raw_on = 0;
    }
  }
  errno = saved_errno;
}

}  // namespace tavelin
