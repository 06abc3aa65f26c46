#include "tty/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>

#include "tty/restore.h"

namespace tavelin {
namespace {

// Asked from outside to end: noted, and acted on by the main flow, which may
// have to finish a companion run first. The real-time signals join them.
constexpr int kTerminationSignals[] = {
    SIGTERM,   SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2,
    SIGALRM,   SIGVTALRM, SIGPROF, SIGPWR,  SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// Termination signals that are the last warning before the kernel's SIGKILL:
// SIGXCPU comes when the CPU limit's soft value has passed, and the hard one
// kills without a chance to give the terminal back. Ignored at start, it
// would only put off that kill, so it is handled all the same.
constexpr int kLastWarnings[] = {SIGXCPU};
// Raised by what the program is doing at that very moment: going on would
// repeat the fault or lose the ending, so the handler gives the terminal back
// and ends the program itself.
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS,  SIGFPE, SIGILL,
                                 SIGSYS,  SIGTRAP, SIGPIPE, SIGXFSZ};
constexpr int kNoteSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

volatile std::sig_atomic_t termination = 0;
volatile std::sig_atomic_t suspend = 0;
volatile std::sig_atomic_t resumed = 0;
volatile std::sig_atomic_t resized = 0;
int wake_pipe[2] = {-1, -1};
int ending_pipe[2] = {-1, -1};

struct Saved {
  bool installed = false;
  struct sigaction action {};
};
Saved saved[NSIG];
std::terminate_handler previous_terminate = nullptr;

// A crash by stack overflow still needs a stack to restore the terminal on.
alignas(16) char crash_stack[64 * 1024];
stack_t previous_stack{};

void poke(int fd) noexcept {
  const int saved_errno = errno;
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  errno = saved_errno;
}

void wake() noexcept {
  poke(wake_pipe[1]);
}

extern "C" void on_termination(int signo) {
  if (termination == 0) {
    termination = signo;
    poke(ending_pipe[1]);
  }
  wake();
}

extern "C" void on_note(int signo) {
  if (signo == SIGTSTP) suspend = 1;
  if (signo == SIGCONT) resumed = 1;
  if (signo == SIGWINCH) resized = 1;
  wake();
}

extern "C" void on_crash(int signo) {
  hand_back_terminal();
  // SA_NODEFER and SA_RESETHAND: the raise meets the default action at once.
  ::raise(signo);
}

void on_terminate() {
  hand_back_terminal();
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

struct sigaction handled_by(void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigfillset(&action.sa_mask);
  return action;
}

void install(int signo, void (*handler)(int), int flags) {
  const struct sigaction action = handled_by(handler, flags);
  Saved& slot = saved[signo];
  slot.installed = ::sigaction(signo, &action, &slot.action) == 0;
}

// The signals with a handler of ours.
sigset_t installed_set() {
  sigset_t handled{};
  sigemptyset(&handled);
  for (int signo = 1; signo < NSIG; ++signo) {
    if (saved[signo].installed) sigaddset(&handled, signo);
  }
  return handled;
}

// A service manager or wrapper may start the program with signals blocked;
// a handler that never runs would leave a resize unseen and a SIGTERM
// without effect. Every signal with a handler of ours is let through.
void unblock(const sigset_t& handled) {
  ::sigprocmask(SIG_UNBLOCK, &handled, nullptr);
}

bool ignored_now(int signo) {
  struct sigaction current {};
  return ::sigaction(signo, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// Ignored from the start (nohup, a background job, a caller that wants no
// SIGPIPE): the caller's wish. One call puts the handler in and tells what
// was there; an ignored signal goes back to ignored while all signals are
// blocked, so none reaches the handler meanwhile (and setting it ignored
// drops one that came).
void install_unless_ignored(int signo, void (*handler)(int), int flags) {
  install(signo, handler, flags);
  Saved& slot = saved[signo];
  if (slot.installed && slot.action.sa_handler == SIG_IGN) {
    ::sigaction(signo, &slot.action, nullptr);
    slot.installed = false;
  }
}

void make_pipe(int (&fds)[2]) {
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) fds[0] = fds[1] = -1;
}

void close_pipe(int (&fds)[2]) {
  for (int& fd : fds) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void set_default(int signo) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signo, &action, nullptr);
}

}  // namespace

SignalWatch::SignalWatch() {
  termination = 0;
  suspend = 0;
  resumed = 0;
  resized = 0;
  make_pipe(wake_pipe);
  make_pipe(ending_pipe);

  stack_t stack{};
  stack.ss_sp = crash_stack;
  stack.ss_size = sizeof crash_stack;
  ::sigaltstack(&stack, &previous_stack);

  sigset_t all{};
  sigset_t before{};
  sigfillset(&all);
  ::sigprocmask(SIG_SETMASK, &all, &before);
  for (int signo : kTerminationSignals) install_unless_ignored(signo, on_termination, SA_RESTART);
  for (int signo : kLastWarnings) install(signo, on_termination, SA_RESTART);
  for (int signo = SIGRTMIN; signo <= SIGRTMAX; ++signo) {
    install_unless_ignored(signo, on_termination, SA_RESTART);
  }
  // Without job control around (stop ignored from the start) nothing stops.
  stop_allowed_ = !ignored_now(SIGTSTP);
  for (int signo : kNoteSignals) {
    if (signo != SIGTSTP || stop_allowed_) install(signo, on_note, SA_RESTART);
  }
  for (int signo : kCrashSignals) {
    install_unless_ignored(signo, on_crash, SA_ONSTACK | SA_NODEFER | SA_RESETHAND);
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  handled_ = installed_set();
  unblock(handled_);
  previous_terminate = std::set_terminate(on_terminate);
}

SignalWatch::~SignalWatch() {
  std::set_terminate(previous_terminate);
  for (int signo = 1; signo < NSIG; ++signo) {
    if (saved[signo].installed) ::sigaction(signo, &saved[signo].action, nullptr);
    saved[signo] = {};
  }
  if (hang_up_taken_) ::signal(SIGHUP, SIG_IGN);
  ::sigaltstack(&previous_stack, nullptr);
  close_pipe(wake_pipe);
  close_pipe(ending_pipe);
}

void SignalWatch::hang_up_taken() {
  hang_up_taken_ = true;
}

int SignalWatch::wake_fd() const {
  return wake_pipe[0];
}

int SignalWatch::ending_fd() const {
  return ending_pipe[0];
}

void SignalWatch::drain() {
  char bytes[64];
  while (::read(wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

int SignalWatch::pending_termination() const {
  return termination;
}

namespace {
bool take(volatile std::sig_atomic_t& flag) {
  if (flag == 0) return false;
  flag = 0;
  return true;
}
}  // namespace

bool SignalWatch::take_suspend() {
  return take(suspend);
}
bool SignalWatch::take_continue() {
  return take(resumed);
}
bool SignalWatch::take_resize() {
  return take(resized);
}

void SignalWatch::stop_by_default(bool by_default) {
  if (!stop_allowed_) return;
  if (by_default) {
    set_default(SIGTSTP);
  } else {
    const struct sigaction action = handled_by(on_note, SA_RESTART);
    ::sigaction(SIGTSTP, &action, nullptr);
  }
}

void die_by_signal(int signo) {
  set_default(signo);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, signo);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signo);
  std::_Exit(128 + signo);  // a signal whose default is not to end
}

}  // namespace tavelin
