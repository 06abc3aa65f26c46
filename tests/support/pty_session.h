// A program run inside a pseudo-terminal made for it: the test types into the
// terminal, reads what the program draws on it (and, if asked, what it says
// on standard output and standard error through a pipe), resizes it, sends
// the program signals, hangs the terminal up and sees how the program ends.
// Every wait has a time limit; a program still running at the end is killed
// together with everything it started.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavelin::testing {

using namespace std::chrono_literals;

struct PtyOptions {
  std::string program{};               // the file to execute
  std::vector<std::string> args{};     // after the program's own name
  bool with_terminal = true;           // false: a new session without a controlling terminal
  bool ignore_hangup = false;          // start with SIGHUP ignored, as nohup does
  std::vector<int> ignored_signals{};  // more signals ignored from the start
  std::vector<int>
      blocked_signals{};  // signals blocked from the start, as a wrapper may leave them
  int columns = 80;
  int rows = 25;
  // The pseudo-terminal reports the size 0×0, as one made by `ssh -tt` for
  // input that is no terminal, while its screen has columns × rows.
  bool reports_no_size = false;
  // NAME=value, added to the test's own or replacing it (the last of one
  // name counts); a bare NAME removes the variable.
  std::vector<std::string> environment{};
  std::string directory{};  // the working directory; empty: the test's own
  // Where the standard streams go. On the terminal: all three, as when a
  // shell starts the program. Otherwise standard input is /dev/null and
  // standard output and error go to a pipe the test reads (`said`).
  bool streams_on_terminal = false;
  // With the streams on the terminal: the report pipe open as descriptor 3
  // as well, so that a shell in the terminal can send a program's reports
  // there (`program 1>&3`).
  bool reports_on_fd3 = false;
  std::string output_file{};  // non-empty: standard output goes to this file instead
  // Output flags (c_oflag) set on the terminal before the start.
  tcflag_t output_modes_added = 0;
};

class PtySession {
 public:
  explicit PtySession(PtyOptions options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t pid() const { return pid_; }

  // Bytes as if typed on the terminal's keyboard, in one write as far as the
  // terminal takes them. What the program draws meanwhile is read, so a
  // program busy drawing can never hold the typing up.
  void type(std::string_view bytes);
  void resize(int columns, int rows);
  // The terminal's other side goes away, as when its window closes.
  void hang_up();
  // Typed bytes that the program has not read yet.
  std::size_t unread_input() const;
  // Waits until the program has read every typed byte, sleeps, and has drawn
  // nothing for `quiet`: it has acted on all it was sent. A quiet time longer
  // than a program's own timeouts also covers what it does on them. False
  // when time runs out or the program has ended.
  bool await_idle(std::chrono::milliseconds quiet = 50ms, std::chrono::milliseconds limit = 5s);

  // Reads what arrives within `limit`, returning as soon as something has;
  // false when nothing came.
  bool collect(std::chrono::milliseconds limit);
  // Reads until the program has been quiet for a moment.
  void settle();
  // Everything the program has drawn on the terminal so far.
  const std::string& drawn() const { return drawn_; }
  // Everything the program has said on standard output and standard error,
  // when those go to the pipe.
  const std::string& said() const { return said_; }
  // Waits for the next line said that begins with `prefix` (lines before it
  // are passed over); the whole line, or nothing when time runs out.
  std::optional<std::string> await_report(std::string_view prefix,
                                          std::chrono::milliseconds limit = 5s);

  // Whether the terminal's output is full: the program's next write to it
  // waits until the test reads what it has drawn.
  bool output_full() const;
  // Stalls the terminal: resizes it back and forth without reading what the
  // program draws (each resize makes it repaint) until the output is full,
  // then once more, and gives the program a moment to start the write that
  // has to wait. False when the output did not fill within `most_resizes`.
  bool stall_output(int most_resizes = 400);

  // The terminal's modes now, and as they were before the program started.
  termios modes() const;
  const termios& modes_before() const { return before_; }
  // Waits until the terminal's modes pass `test`.
  template <typename Test>
  bool await_modes(Test test, std::chrono::milliseconds limit = 5s);

  // The program's wait status once it has ended, or nothing when time runs
  // out; a limit of 0 only looks. Once ended, the status is kept.
  std::optional<int> await_exit(std::chrono::milliseconds limit = 5s);
  // As await_exit, but reads nothing of what the program draws, not even
  // once it has ended: a reader that has stopped. `settle` reads the rest.
  std::optional<int> await_exit_unread(std::chrono::milliseconds limit = 5s);
  // Whether the program has stopped within the time.
  bool await_stop(std::chrono::milliseconds limit = 5s);

 private:
  void write_some(std::string_view& bytes);

  int master_ = -1;
  int slave_ = -1;
  int reports_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  int status_ = 0;  // the wait status, once ended
  termios before_{};
  std::string drawn_;
  std::string said_;
  std::size_t said_read_ = 0;  // how far await_report has looked
};

// The prompt of `interactive_shell`.
inline constexpr std::string_view kShellPrompt = "tavelin-test$ ";
// An interactive bash in the terminal, with job control and without start
// files, showing kShellPrompt; the test types its commands. The options'
// own directory, environment and report pipe are kept.
PtyOptions interactive_shell(PtyOptions options = {});

// Raw modes: no echo, no line editing, no signal keys.
bool is_raw(const termios& modes);
// Two sets of modes agree in every flag and control character.
bool same_modes(const termios& a, const termios& b);

template <typename Test>
bool PtySession::await_modes(Test test, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!test(modes())) {
    if (std::chrono::steady_clock::now() >= until) return false;
    collect(10ms);
  }
  return true;
}

}  // namespace tavelin::testing
