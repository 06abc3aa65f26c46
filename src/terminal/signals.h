// Signals as the terminal sees them. Handlers only note what arrived and wake
// the wait through a self-pipe; the wait acts on the notes. Crash signals and
// an uncaught exception are the exception: they restore the terminal at once
// and end the program as they would have.
#pragma once

namespace tavelin {

class SignalWatch {
 public:
  // Installs the handlers (termination signals that were ignored when the
  // program started stay ignored) and the terminate handler.
  SignalWatch();
  // Puts back the handlers that were there before.
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Readable when a signal has arrived since the last `drain`.
  int wake_fd() const;
  void drain();

  // The termination signal that has arrived (SIGTERM, SIGHUP, SIGINT or
  // SIGQUIT), or 0. It stays noted until taken.
  int pending_termination() const;
  bool take_suspend();   // SIGTSTP
  bool take_continue();  // SIGCONT
  bool take_resize();    // SIGWINCH

  // While an outside command runs, a stop signal stops this program too, the
  // way it stops the command.
  void stop_by_default(bool by_default);
  // The program may stop itself: stop signals were not ignored at start.
  bool stop_allowed() const { return stop_allowed_; }

 private:
  bool stop_allowed_ = true;
};

// Ends the program by `signo` as its default action would, from the main
// flow: default disposition, unblocked, raised. Does not return.
[[noreturn]] void die_by_signal(int signo);

}  // namespace tavelin
