// A shim the bench preloads (LD_PRELOAD) into the real program, or into the
// ncurses peer, to time its cold path from the outside of its own code: the
// moment a read() from a terminal returns bytes, and the start and end of
// each write() to a terminal until it waits to read one again (poll, ppoll
// or select). Each write is
// appended as a line "bytes start end end-at written" to the file that
// TAVELIN_TTY_TIMES names: the bytes read since the last write (0 for a
// further write answering the same bytes, as a program that writes its
// reply in pieces does), when the write started and ended in nanoseconds
// after the first of those bytes was read, when it ended on the monotonic
// clock, and the bytes it wrote. Only the process whose short name is
// TAVELIN_TIMED_PROGRAM is timed, so the shell and the companion viewer it
// starts, which inherit the preload, record nothing.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);
using WriteFunction = ssize_t (*)(int, const void*, size_t);
using CloseFunction = int (*)(int);
using PollFunction = int (*)(pollfd*, nfds_t, int);
using PpollFunction = int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*);
using SelectFunction = int (*)(int, fd_set*, fd_set*, fd_set*, timeval*);

struct Shim {
  ReadFunction real_read = nullptr;
  WriteFunction real_write = nullptr;
  CloseFunction real_close = nullptr;
  PollFunction real_poll = nullptr;
  PpollFunction real_ppoll = nullptr;
  SelectFunction real_select = nullptr;
  int log_fd = -1;  // -1: this process is not timed
  // Per descriptor: 0 not looked at yet, 1 a terminal, -1 something else.
  std::array<std::int8_t, 1024> terminal{};
  std::size_t bytes_read = 0;  // since the last write; 0: no read pending
  std::int64_t read_returned_ns = 0;
  // A write has answered the last bytes read, and the program has not
  // waited to read the terminal since: a further write is of the same
  // answer, not a later one of its own (as a clock's tick is).
  bool answering = false;
};

Shim shim;

std::int64_t now_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

template <typename Function>
Function next_definition(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Asked once per descriptor, outside the timed span (isatty is a system call).
bool is_terminal(int fd) {
  if (fd < 0 || static_cast<std::size_t>(fd) >= shim.terminal.size()) return false;
  std::int8_t& known = shim.terminal[static_cast<std::size_t>(fd)];
  if (known == 0) {
    const int saved = errno;
    known = isatty(fd) != 0 ? 1 : -1;
    errno = saved;
  }
  return known == 1;
}

void record(std::size_t bytes, std::int64_t starts_ns, std::int64_t ends_ns, ssize_t written) {
  char line[128];
  const int length = std::snprintf(line, sizeof line, "%zu %lld %lld %lld %zd\n", bytes,
                                   static_cast<long long>(starts_ns - shim.read_returned_ns),
                                   static_cast<long long>(ends_ns - shim.read_returned_ns),
                                   static_cast<long long>(ends_ns), written < 0 ? 0 : written);
  if (length <= 0) return;
  const int saved = errno;
  // The raw system call: the shim's own write must not be taken for the
  // program's.
  (void)syscall(SYS_write, shim.log_fd, line, static_cast<std::size_t>(length));
  errno = saved;
}

// The definitions the shim stands in front of; found on first use, since a
// library's own start-up may read or write before the shim's constructor.
void resolve() {
  if (shim.real_read != nullptr) return;
  shim.real_read = next_definition<ReadFunction>("read");
  shim.real_write = next_definition<WriteFunction>("write");
  shim.real_close = next_definition<CloseFunction>("close");
  shim.real_poll = next_definition<PollFunction>("poll");
  shim.real_ppoll = next_definition<PpollFunction>("ppoll");
  shim.real_select = next_definition<SelectFunction>("select");
}

__attribute__((constructor)) void start_shim() {
  resolve();
  const char* log = std::getenv("TAVELIN_TTY_TIMES");
  const char* timed = std::getenv("TAVELIN_TIMED_PROGRAM");
  if (log == nullptr || timed == nullptr ||
      std::strcmp(program_invocation_short_name, timed) != 0) {
    return;
  }
  shim.log_fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
}

}  // namespace

extern "C" {

ssize_t read(int fd, void* buffer, size_t count) {
  resolve();
  const bool timed = shim.log_fd >= 0 && is_terminal(fd);
  const ssize_t got = shim.real_read(fd, buffer, count);
  if (timed && got > 0) {
    if (shim.bytes_read == 0) shim.read_returned_ns = now_ns();
    shim.bytes_read += static_cast<std::size_t>(got);
    shim.answering = false;
  }
  return got;
}

ssize_t write(int fd, const void* buffer, size_t count) {
  resolve();
  if ((shim.bytes_read != 0 || shim.answering) && shim.log_fd >= 0) {
    const std::int64_t starts_ns = now_ns();
    if (is_terminal(fd)) {
      const std::size_t bytes = std::exchange(shim.bytes_read, 0);
      const ssize_t written = shim.real_write(fd, buffer, count);
      record(bytes, starts_ns, now_ns(), written);
      shim.answering = true;
      return written;
    }
  }
  return shim.real_write(fd, buffer, count);
}

// Waiting to read a terminal ends the answer to what was read before.
int poll(pollfd* fds, nfds_t count, int timeout) {
  resolve();
  for (nfds_t i = 0; i < count; ++i) {
    if ((fds[i].events & POLLIN) != 0 && is_terminal(fds[i].fd)) shim.answering = false;
  }
  return shim.real_poll(fds, count, timeout);
}

int ppoll(pollfd* fds, nfds_t count, const timespec* timeout, const sigset_t* mask) {
  resolve();
  for (nfds_t i = 0; i < count; ++i) {
    if ((fds[i].events & POLLIN) != 0 && is_terminal(fds[i].fd)) shim.answering = false;
  }
  return shim.real_ppoll(fds, count, timeout, mask);
}

int select(int count, fd_set* reading, fd_set* writing, fd_set* failing, timeval* timeout) {
  resolve();
  for (int fd = 0; reading != nullptr && fd < count; ++fd) {
    if (FD_ISSET(fd, reading) && is_terminal(fd)) shim.answering = false;
  }
  return shim.real_select(count, reading, writing, failing, timeout);
}

int close(int fd) {
  resolve();
  if (fd >= 0 && static_cast<std::size_t>(fd) < shim.terminal.size()) {
    shim.terminal[static_cast<std::size_t>(fd)] = 0;
  }
  return shim.real_close(fd);
}

}  // extern "C"
