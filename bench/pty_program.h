// The real program started in a pseudo-terminal of its own: the bench types
// on its keyboard and reads what it draws. A program still running when the
// object goes is killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace tavelin::bench {

class PtyProgram {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts `program` in `directory` on an 80x25 terminal.
  PtyProgram(const std::filesystem::path& program, const std::filesystem::path& directory);
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  pid_t pid() const { return pid_; }
  // Just before the program was forked.
  Clock::time_point started() const { return started_; }

  void type(std::string_view bytes);
  // Later waits look only at what is drawn from now on.
  void forget_drawn() { drawn_.clear(); }
  // Reads what the program draws until every one of `texts` has been drawn
  // since forget_drawn(); false when `limit` runs out first.
  bool await_drawn(std::initializer_list<std::string_view> texts, std::chrono::milliseconds limit);
  // Reads and forgets what is drawn for `span`.
  void drain(std::chrono::milliseconds span);
  // Waits for the program to end, reading what it draws; its wait status,
  // or nothing when `limit` runs out.
  std::optional<int> await_exit(std::chrono::milliseconds limit);

 private:
  // Reads once what is there, waiting up to `limit`.
  void read_some(std::chrono::milliseconds limit);
  bool all_drawn(std::initializer_list<std::string_view> texts) const;

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  Clock::time_point started_;
  std::string drawn_;
};

}  // namespace tavelin::bench
