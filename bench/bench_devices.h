// The console devices of an in-process bench session. Keys arrive as the
// bytes a terminal sends and go through the real key decoder; every wait
// flushes through the real presenter, as the terminal layer does, and the
// bytes it would write are counted. The session is a sequence of actions (a
// key, or a second passing on the clock); one action lasts from its bytes
// until the screen waits for input that is not there yet.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "screen/console.h"
#include "screen/devices.h"
#include "terminal/keys.h"
#include "terminal/presenter.h"

namespace tavelin::bench {

struct Action {
  enum class Kind {
    start,  // the program starting, up to its first wait
    key,    // `bytes` typed on the keyboard
    tick,   // the clock reaching the next second
  };
  Kind kind = Kind::key;
  std::string_view bytes;
  int tag = 0;  // what the action stands for, to the one who reads its result
};

class ActionSource {
 public:
  virtual ~ActionSource() = default;
  // The next action, or nothing when the session is over.
  virtual std::optional<Action> next() = 0;
};

struct ActionResult {
  const Action& action;
  std::size_t bytes;  // written to the terminal during the action
  // From the action's first byte to the end of its last flush.
  std::chrono::nanoseconds took;
  const Cells* before;  // what the terminal showed before; nullptr when unknown
  const Cells& after;   // what it shows now
  int cursor_column;    // where the console's cursor, and so the terminal's, stands now
  int cursor_row;
  std::string_view written;  // the bytes themselves, for an observer that keeps them
};

class ActionObserver {
 public:
  virtual ~ActionObserver() = default;
  virtual void finished(const ActionResult& result) = 0;
  // Whether `finished` is told the bytes written, not only their count;
  // asked once, before the first action.
  virtual bool wants_written() const { return false; }
};

// Thrown out of the screens when the source has no more actions.
struct SessionEnded {};

class BenchDevices final : public Devices {
 public:
  // `caps`: the terminal the presenter draws for.
  BenchDevices(const Console& console, ActionSource& source, ActionObserver& observer,
               Capabilities caps = xterm_capabilities());

  int read_key() override;
  bool key_waiting() override;
  int peek_key() override;
  void wait_for_key(std::chrono::milliseconds timeout) override;

  // A terminal emulator's speaker: silent, so a beep costs no delay.
  void sound(unsigned) override {}
  void nosound() override {}
  bool audible() const override { return false; }
  void delay(unsigned ms) override;

  TimeOfDay gettime() override;
  Date getdate() override { return Date{1998, 25, 12}; }
  std::chrono::milliseconds until_next_second() override;

 private:
  using Clock = std::chrono::steady_clock;

  void flush();
  // The screen waits for input that has not come: the action under way is
  // over and the next one begins. `clock_wait` is how long the screen would
  // wait for a key, or nothing when it waits for a key alone.
  void next_action(std::optional<std::chrono::milliseconds> clock_wait);
  void finish_action();
  void feed(std::string_view bytes);

  const Console& console_;
  ActionSource& source_;
  ActionObserver& observer_;
  KeyDecoder decoder_;
  KeyDecoder::Time decoder_time_{};
  Presenter presenter_;

  Action current_{Action::Kind::start, {}, 0};
  Clock::time_point started_;
  Clock::time_point last_flush_end_;
  std::size_t bytes_ = 0;
  bool keep_written_ = false;
  std::string written_;  // during the action, when kept
  Cells shown_{};
  bool shown_known_ = false;
  // The wall clock, in milliseconds since midnight; it moves only when an
  // action lets time pass.
  long long wall_ms_ = (10 * 3600 + 20 * 60 + 30) * 1000LL;
};

}  // namespace tavelin::bench
