// The terminal's input side: reads the terminal only as far as the key
// decoder can surely take, decodes, queues the key codes, and tells a lone
// Escape from a sequence by the silence after it.
#pragma once

#include <chrono>
#include <optional>

#include "terminal/charset.h"
#include "terminal/keys.h"

namespace tavelin {

class TtyReader {
 public:
  using Clock = std::chrono::steady_clock;

  // Reads `fd` (the terminal, non-blocking) in the terminal's `charset`.
  TtyReader(int fd, const Charset& charset);

  bool has_key() const { return decoder_.has_key(); }
  int peek() const { return decoder_.peek(); }  // only when has_key()
  int next() { return decoder_.next(); }        // only when has_key()
  // Keys are waiting: decoded, or readable on the terminal.
  bool typeahead();
  // Ctrl-Z was typed.
  bool take_suspend_request() { return decoder_.take_suspend_request(); }
  // The last wait ran out with nothing on the terminal and no wake-up, less
  // than a millisecond ago: it stands for a look at the terminal now.
  bool just_found_silent() const;

  // When a key begun is cut short if no byte comes before, or nothing while
  // no key is half read.
  std::optional<Clock::time_point> deadline() const { return decoder_.deadline(); }

  // While true, the terminal is read one byte at a time and only while no
  // whole key waits or a key is half read: what comes after the keys taken
  // stays in the kernel's buffer for the next reader.
  void read_sparingly(bool sparing) { sparing_ = sparing; }
  bool reads_sparingly() const { return sparing_; }

  // What a wait found, not yet acted on.
  struct Ready {
    std::size_t allowance = 0;  // the bytes the read may take
    bool room = false;          // the terminal was watched: the decoder had room
    short input = 0;            // the terminal's poll events
    bool woken = false;         // the wake-up descriptor is readable
    bool timed_out = false;     // nothing came at all
  };
  // Waits for input the decoder has room for, for `wake_fd`, until `until`
  // (none: as long as it takes) or the decoder's own Escape deadline.
  Ready wait(std::optional<Clock::time_point> until, int wake_fd) const;
  // Reads and decodes what the wait found, then runs the decoder's clock.
  // What the decoder cannot take yet stays in the kernel's buffer, which
  // holds the sender back. Throws Ending::exit_with(0) once the input has
  // ended (end of file, a hang-up): a dead terminal is never polled again.
  void take(const Ready& ready);

 private:
  std::size_t read_allowance() const;
  void read_input(short events, std::size_t wanted);

  int fd_;
  KeyDecoder decoder_;
  // The last read took all it asked for, so more may be waiting behind it.
  bool backlog_ = false;
  bool sparing_ = false;
  // When the last wait ran out in silence; nothing when it did not.
  std::optional<Clock::time_point> found_silent_;
};

}  // namespace tavelin
