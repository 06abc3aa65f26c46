// Signals as the terminal sees them. Handlers only note what arrived and wake
// the wait through a self-pipe; the wait acts on the notes. Signals that
// report what the program itself just did (a crash, a broken pipe, a file
// too large) and an uncaught exception are the exception: they give the
// terminal back at once and end the program as they would have.
//
// Every catchable signal whose default action ends the process is handled,
// so that none leaves the terminal raw; each still ends the program by that
// signal, and one that was ignored at start stays ignored, but for SIGXCPU,
// the CPU limit's last warning before the kernel kills.
#pragma once

#include <signal.h>

namespace tavelin {

class SignalWatch {
 public:
  // Installs the handlers (signals that were ignored when the program
  // started stay ignored, SIGXCPU excepted) and the terminate handler, and unblocks every
  // signal it handles, whatever mask the program was started with.
  SignalWatch();
  // Puts back the handlers that were there before.
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // The signals that have a handler of this program's now.
  const sigset_t& handled() const { return handled_; }

  // Readable when a signal has arrived since the last `drain`.
  int wake_fd() const;
  void drain();

  // The first termination signal that has arrived (SIGTERM, SIGHUP, SIGINT,
  // SIGQUIT, or any other that ends a process from outside: SIGUSR1, SIGALRM,
  // the real-time signals …), or 0. It stays noted.
  int pending_termination() const;
  // Readable from the first termination signal on, and never drained: a wait
  // that must not outlast an ending watches it.
  int ending_fd() const;
  bool take_suspend();   // SIGTSTP
  bool take_continue();  // SIGCONT
  bool take_resize();    // SIGWINCH

  // A stop signal takes its default action while true: while this program
  // stops its own job.
  void stop_by_default(bool by_default);
  // The program may stop itself: stop signals were not ignored at start.
  bool stop_allowed() const { return stop_allowed_; }
  // The terminal's hang-up has been taken as the end: from then on, and
  // after the handlers are put back, SIGHUP is ignored.
  void hang_up_taken();

 private:
  bool stop_allowed_ = true;
  bool hang_up_taken_ = false;
  sigset_t handled_{};
};

// Ends the program by `signo` as its default action would: default
// disposition, unblocked, raised. For main, once it has handed the terminal
// back on an Ending by a signal. Does not return.
[[noreturn]] void die_by_signal(int signo);

}  // namespace tavelin
