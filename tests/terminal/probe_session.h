// The terminal probe run inside a pseudo-terminal made for it: the test types
// into the terminal, reads what the probe draws on it and what it reports on
// its standard output, sends it signals and sees how it ends. Every wait has
// a time limit; a probe still running at the end is killed.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavelin::testing {

using namespace std::chrono_literals;

struct ProbeOptions {
  std::vector<std::string> args;
  bool with_terminal = true;   // false: a new session without a controlling terminal
  bool ignore_hangup = false;  // start the probe with SIGHUP ignored, as nohup does
  int columns = 80;
  int rows = 25;
};

class ProbeSession {
 public:
  explicit ProbeSession(ProbeOptions options);
  ~ProbeSession();
  ProbeSession(const ProbeSession&) = delete;
  ProbeSession& operator=(const ProbeSession&) = delete;

  pid_t pid() const { return pid_; }

  // Bytes as if typed on the terminal's keyboard.
  void type(std::string_view bytes);
  void resize(int columns, int rows);
  // The terminal's other side goes away, as when its window closes.
  void hang_up();

  // Waits for the next report that begins with `prefix` (reports before it
  // are passed over); the whole line, or nothing when time runs out.
  std::optional<std::string> await_report(std::string_view prefix,
                                          std::chrono::milliseconds limit = 5s);
  // Everything the probe has drawn on the terminal so far, after `settle`.
  const std::string& drawn() const { return drawn_; }
  // Reads what the probe draws until it has been quiet for a moment.
  void settle();
  // Everything the probe has said on standard output and standard error.
  const std::string& said() const { return said_; }

  // The terminal's modes now, and as they were before the probe started.
  termios modes() const;
  const termios& modes_before() const { return before_; }
  // Waits until the terminal's modes pass `test`.
  template <typename Test>
  bool await_modes(Test test, std::chrono::milliseconds limit = 5s);

  // The probe's wait status once it has ended, or nothing when time runs out.
  std::optional<int> await_exit(std::chrono::milliseconds limit = 5s);
  // Whether the probe has stopped within the time.
  bool await_stop(std::chrono::milliseconds limit = 5s);

 private:
  // Collects output and reports for up to `limit`; false when nothing came.
  bool collect(std::chrono::milliseconds limit);

  int master_ = -1;
  int slave_ = -1;
  int reports_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  termios before_{};
  std::string drawn_;
  std::string said_;
  std::size_t said_read_ = 0;  // how far await_report has looked
};

// The probe's modes are raw: no echo, no line editing, no signal keys.
bool is_raw(const termios& modes);
// Two sets of modes agree in every flag and control character.
bool same_modes(const termios& a, const termios& b);

template <typename Test>
bool ProbeSession::await_modes(Test test, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!test(modes())) {
    if (std::chrono::steady_clock::now() >= until) return false;
    collect(10ms);
  }
  return true;
}

}  // namespace tavelin::testing
