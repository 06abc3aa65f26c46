#include "terminal/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "messages/messages.h"
#include "terminal/no_terminal.h"
#include "terminal/restore.h"

namespace tavelin {
namespace {

// `what` names the system's reason by its "%s".
[[noreturn]] void no_terminal(const char* what, int error) {
  throw NoTerminal(fill_in(translate(what), {reason_of(error)}));
}

}  // namespace

termios raw_modes(const termios& original) {
  termios raw = original;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

Tty::Tty(TermSize size_fallback) : fallback_(size_fallback) {
  // O_NOCTTY: a program without a controlling terminal must not gain one.
  fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) no_terminal(N_("cannot open the terminal /dev/tty: %s"), errno);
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
