// The key decoder: turns the bytes a terminal sends into PC key codes. Pure:
// bytes and the time they arrived go in, codes come out; no reads, no clocks.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace tavelin {

class KeyDecoder {
 public:
  using Time = std::chrono::steady_clock::time_point;
  // A lone Escape is told from the start of a sequence by this much silence.
  static constexpr std::chrono::milliseconds kEscapeTimeout{25};
  // At most this many codes wait to be read; keys beyond are dropped, as a
  // full PC keyboard buffer drops them.
  static constexpr std::size_t kQueueLimit = 256;

  // Bytes that arrived at `now`.
  void feed(std::string_view bytes, Time now);
  // Time has passed without bytes: a pending Escape older than the timeout
  // becomes a key.
  void tick(Time now);
  // When `tick` must run if no byte comes before, or nothing when no partial
  // sequence is pending.
  std::optional<Time> deadline() const;

  bool has_key() const { return !queue_.empty(); }
  int peek() const { return queue_.front(); }  // only when has_key()
  int next();                                  // only when has_key()

  // Ctrl-Z was typed (byte 0x1A): the terminal layer suspends the program.
  bool take_suspend_request();

 private:
  // (implementation state: partial sequence buffer, last byte time, queue)
  std::deque<int> queue_;
  std::string pending_;
  Time pending_since_{};
  bool suspend_ = false;
};

}  // namespace tavelin
