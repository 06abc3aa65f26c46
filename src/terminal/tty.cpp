#include "terminal/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "terminal/restore.h"
#include "terminal/terminal.h"

namespace tavelin {
namespace {

[[noreturn]] void no_terminal(const char* what, int error) {
  throw NoTerminal(std::string(what) + ": " + std::strerror(error));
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

Tty::Tty(std::string enter) : enter_(std::move(enter)) {
  // O_NOCTTY: a program without a controlling terminal must not gain one.
  fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) no_terminal("cannot open the terminal /dev/tty", errno);
  if (::tcgetattr(fd_, &original_) != 0) {
    const int error = errno;
    ::close(fd_);
    no_terminal("cannot read the modes of /dev/tty", error);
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
  write_all(enter_);
}

void Tty::leave_raw() {
  restore_terminal();
}

TermSize Tty::size() const {
  winsize ws{};
  if (::ioctl(fd_, TIOCGWINSZ, &ws) != 0) return {};
  return {ws.ws_col, ws.ws_row};
}

long Tty::read_some(char* buffer, std::size_t capacity) {
  const ssize_t n = ::read(fd_, buffer, capacity);
  if (n >= 0) return n;
  if (errno == EAGAIN || errno == EINTR) return -1;
  return 0;  // EIO and the like: the terminal is gone, input has ended
}

void Tty::write_all(std::string_view bytes) {
  // A terminal that stops reading (a stalled link, a reader that no longer
  // reads) keeps this wait going for ever; an ending must still get through.
  bool watching = ending_fd_ >= 0;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      pollfd watched[2] = {{fd_, POLLOUT, 0}, {ending_fd_, POLLIN, 0}};
      ::poll(watched, watching ? 2 : 1, -1);
      if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return;
      if (watching && watched[1].revents != 0) {
        watching = false;
        end_();
      }
    } else if (!(n < 0 && errno == EINTR)) {
      return;  // the terminal is gone; the next read sees it
    }
  }
}

void Tty::end_writes_on(int fd, std::function<void()> act) {
  ending_fd_ = fd;
  end_ = std::move(act);
}

bool Tty::hung_up() const {
  pollfd in{fd_, POLLIN, 0};
  return ::poll(&in, 1, 0) > 0 && (in.revents & (POLLHUP | POLLERR | POLLNVAL));
}

}  // namespace tavelin
