// How the program is to end, carried up to main as a thrown value: the break
// key, the end of the terminal's input, a termination signal taken in the
// main flow. Nothing below main ends the process; main hands the terminal
// back and then exits with the status or ends by the signal.
#pragma once

namespace tavelin {

// Not a std::exception on purpose: a handler that catches errors must not
// swallow an ending on its way up.
class Ending {
 public:
  // An exit with `status`.
  static Ending exit_with(int status) { return Ending(status, 0); }
  // An end by the signal `signo`, as its default action would end the program.
  static Ending by_signal(int signo) { return Ending(0, signo); }

  // The signal to end by, or 0 for an exit.
  int signal() const { return signal_; }
  // The exit status when there is no signal.
  int status() const { return status_; }

 private:
  Ending(int status, int signo) : status_(status), signal_(signo) {}
  int status_;
  int signal_;
};

}  // namespace tavelin
