#include "tty/child_runner.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "tty/child_program.h"
#include "tty/job_control.h"

namespace tavelin {
namespace {

int reap(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

}  // namespace

int ChildRunner::run(const std::string& path, const std::vector<std::string>& argv,
                     const std::function<void()>& meanwhile) {
  const pid_t child = start_child_program(path, argv, signals_.handled());
  if (meanwhile) {
    try {
      meanwhile();
    } catch (...) {
      if (child > 0) wait_as_one_job(child);
      throw;
    }
  }
  return child > 0 ? wait_as_one_job(child) : -1;
}

bool ChildRunner::can_stop() const {
  return signals_.stop_allowed() && job_control_around();
}

void ChildRunner::stop_whole_job() {
  signals_.stop_by_default(true);
  ::kill(0, SIGTSTP);
  signals_.stop_by_default(false);
  signals_.take_continue();
}

// The two stop as one job: a stop request that reaches this program goes to
// the child too (Ctrl-Z typed in the child reaches both already).
int ChildRunner::wait_as_one_job(pid_t child) {
  // Readable once the child has ended; the signal pipe wakes the same wait,
  // so a request noted a moment before the wait is not missed.
  const int ended = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  if (ended < 0) return reap(child);
  std::optional<int> status;
  while (!status) {
    pollfd watched[2] = {{ended, POLLIN, 0}, {signals_.wake_fd(), POLLIN, 0}};
    ::poll(watched, 2, -1);
    if (watched[1].revents != 0) signals_.drain();
    if (signals_.take_suspend()) {
      status = stop_together(child);
    } else if (watched[0].revents != 0) {
      status = reap(child);
    }
  }
  ::close(ended);
  return *status;
}

// The child hands the terminal back and stops the group; once it has stopped,
// this program stops too, so the shell sees the job stopped only when the
// terminal is its own again. Nothing when the job has been continued; the
// child's wait status when it ended instead (without job control it does not
// stop).
std::optional<int> ChildRunner::stop_together(pid_t child) {
  ::kill(child, SIGTSTP);
  int status = 0;
  while (::waitpid(child, &status, WUNTRACED) < 0) {
    if (errno != EINTR) return -1;
  }
  if (!WIFSTOPPED(status)) return status;
  // The child's stop of the group reached this program too: met now.
  signals_.take_suspend();
  stop_whole_job();
  return std::nullopt;
}

}  // namespace tavelin
