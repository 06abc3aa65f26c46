// The real program started in a pseudo-terminal of its own, for the figures
// that need the whole process: the shared pseudo-terminal runner of the
// tests, with the bench's ways of waiting for a screen. A program still
// running when the object goes is killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pty_session.h"
#include "screen/console.h"

namespace tavelin::bench {

class PtyProgram {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts `program` with `args` in `directory` on an 80x25 terminal, with
  // `environment` (NAME=value) added to the bench's own.
  PtyProgram(const std::filesystem::path& program, const std::filesystem::path& directory,
             std::vector<std::string> environment = {}, std::vector<std::string> args = {});

  pid_t pid() const { return session_.pid(); }
  // Just before the program was started.
  Clock::time_point started() const { return started_; }

  void type(std::string_view bytes) { session_.type(bytes); }
  // The pseudo-terminal itself, for what the waits here do not cover.
  testing::PtySession& pty() { return session_; }
  // Bytes drawn since the program started.
  std::size_t drawn_in_all() const { return session_.drawn().size(); }
  // Later waits look only at what is drawn from now on.
  void forget_drawn() { mark_ = session_.drawn().size(); }
  // Reads what the program draws until every one of `texts` has been drawn
  // since forget_drawn(); false when `limit` runs out first.
  bool await_drawn(std::initializer_list<std::string_view> texts, std::chrono::milliseconds limit);
  // Reads what the program draws until a terminal fed all of it since the
  // start shows every one of `cells`, in its text and colours. When the
  // bytes that completed it arrived (the check's own time left out), or
  // nothing when `limit` runs out first.
  std::optional<Clock::time_point> await_cells(const Cells& cells, std::chrono::milliseconds limit);
  // Waits until something is drawn, then forgets it; false when nothing came
  // within `limit`.
  bool await_output(std::chrono::milliseconds limit) {
    const bool drawn = session_.collect(limit);
    forget_drawn();
    return drawn;
  }
  // Reads and forgets what is drawn for `span`.
  void drain(std::chrono::milliseconds span);
  // Reads what is drawn until nothing more has come for `quiet`; the bytes
  // read and when the last of them came (nothing: none came before `limit`).
  struct Quiet {
    std::size_t bytes = 0;
    std::optional<Clock::time_point> last_drawn;
  };
  Quiet read_until_quiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit);
  // Waits for the program to end, reading what it draws; its wait status,
  // or nothing when `limit` runs out.
  std::optional<int> await_exit(std::chrono::milliseconds limit) {
    return session_.await_exit(limit);
  }

 private:
  bool all_drawn(std::initializer_list<std::string_view> texts) const;

  Clock::time_point started_;  // before session_, so it is taken first
  testing::PtySession session_;
  std::size_t mark_ = 0;
};

}  // namespace tavelin::bench
