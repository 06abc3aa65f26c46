#include "tty/job_control.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>

namespace tavelin {
namespace {

// Far more than any real chain of processes inside one group.
constexpr int kMostAncestors = 64;

// The parent of `pid` as /proc shows it ("pid (name) state ppid ..."), or -1.
pid_t parent_of(pid_t pid) {
  if (pid == ::getpid()) return ::getppid();
  char text[512];
  const int fd = ::open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const ssize_t n = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (n <= 0) return -1;
  text[n] = '\0';
  // The name may hold spaces and parentheses: the fields start after the last ')'.
  const std::string_view stat(text, static_cast<std::size_t>(n));
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string_view::npos || name_end + 4 >= stat.size()) return -1;
  return static_cast<pid_t>(std::strtol(text + name_end + 4, nullptr, 10));
}

}  // namespace

bool job_control_around() {
  const pid_t group = ::getpgrp();
  const pid_t session = ::getsid(0);
  pid_t member = ::getpid();
  for (int step = 0; step < kMostAncestors; ++step) {
    const pid_t parent = parent_of(member);
    if (parent <= 0) return false;
    const pid_t parent_group = ::getpgid(parent);
    if (parent_group < 0) return false;
    if (parent_group != group) return ::getsid(parent) == session;
    member = parent;
  }
  return false;
}

bool interrupt_foreground_job(int tty_fd) {
  const pid_t job = ::tcgetpgrp(tty_fd);
  return job > 0 && ::kill(-job, SIGINT) == 0;
}

}  // namespace tavelin
