#include "tty/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "messages/messages.h"
#include "tty/no_terminal.h"
#include "tty/restore.h"

namespace tavelin {
namespace {

// `what` names the system's reason by its "%s".
[[noreturn]] void no_terminal(const char* what, int error) {
  throw NoTerminal(fill_in(translate(what), {reason_of(error)}));
}

}  // namespace

// O_NOCTTY: a program without a controlling terminal must not gain one.
// Started where no terminal is (over ssh without one: ssh -T, or a command
// given to ssh, input from a pipe; from cron or a service), the message
// says what is missing and how to get it.
int open_controlling_terminal() {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) return fd;
  const int error = errno;
  // No controlling terminal (ENXIO), or no /dev/tty at all: nothing unusual
  // to report beyond that. Anything else gets the system's word as well.
  if (error == ENXIO || error == ENODEV || error == ENOENT) {
    throw NoTerminal(translate(
        "there is no terminal: run tavelin in a full-screen terminal (over ssh: ssh -t)"));
  }
  no_terminal(N_("there is no terminal: run tavelin in a full-screen terminal (over ssh: ssh -t); "
                 "/dev/tty: %s"),
              error);
}

termios raw_modes(const termios& original) {
  termios raw = original;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // The presenter moves the cursor with carriage returns: none may become a
  // newline or be dropped on the way. A newline it sends only after one, so
  // ONLCR may stay as it is.
  raw.c_oflag &= ~static_cast<tcflag_t>(OCRNL | ONOCR);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

Tty::Tty(int fd, TermSize size_fallback) : fd_(fd), fallback_(size_fallback) {
  if (::tcgetattr(fd_, &original_) != 0) {
    const int error = errno;
    ::close(fd_);
    no_terminal(N_("cannot read the modes of /dev/tty: %s"), error);
  }
  arm_restore(fd_, original_);
}

Tty::~Tty() {
  leave_raw();
  disarm_restore();
  ::close(fd_);
}

void Tty::enter_raw() {
  const termios raw = raw_modes(original_);
  note_raw(true);  // first: a crash during the change still restores
  ::tcsetattr(fd_, TCSANOW, &raw);
}

void Tty::leave_raw() {
  restore_terminal();
}

TermSize Tty::size() const {
  winsize ws{};
  if (::ioctl(fd_, TIOCGWINSZ, &ws) != 0) ws = {};
  const TermSize reported{ws.ws_col, ws.ws_row};
  return TermSize{reported.columns > 0 ? reported.columns : fallback_.columns,
                  reported.rows > 0 ? reported.rows : fallback_.rows};
}

bool Tty::hung_up() const {
  pollfd in{fd_, POLLIN, 0};
  return ::poll(&in, 1, 0) > 0 && (in.revents & (POLLHUP | POLLERR | POLLNVAL));
}

}  // namespace tavelin
