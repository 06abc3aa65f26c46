#include "bench_devices.h"

#include <utility>

namespace tavelin::bench {
namespace {

constexpr long long kDayMs = 24LL * 3600 * 1000;
// The bench terminal: exactly the console's size, as most users run it.
constexpr TermSize kTerminalSize{kColumns, kRows};
// Keys typed by a person come far apart; the gap keeps every key's bytes
// from reading as part of the one before.
constexpr std::chrono::milliseconds kKeyGap{200};

}  // namespace

BenchDevices::BenchDevices(const Console& console, ActionSource& source, ActionObserver& observer,
                           Capabilities caps)
    : console_(console),
      source_(source),
      observer_(observer),
      presenter_(std::move(caps)),
      started_(Clock::now()),
      keep_written_(observer.wants_written()) {}

int BenchDevices::read_key() {
  flush();
  while (!decoder_.has_key()) next_action(std::nullopt);
  return decoder_.next();
}

bool BenchDevices::key_waiting() {
  flush();
  return decoder_.has_key();
}

int BenchDevices::peek_key() {
  while (!decoder_.has_key()) next_action(std::nullopt);
  return decoder_.peek();
}

void BenchDevices::wait_for_key(std::chrono::milliseconds timeout) {
  flush();
  if (!decoder_.has_key()) next_action(timeout);
}

void BenchDevices::delay(unsigned ms) {
  flush();
  wall_ms_ += ms;
}

TimeOfDay BenchDevices::gettime() {
  const long long ms = wall_ms_ % kDayMs;
  TimeOfDay t;
  t.ti_hour = static_cast<std::uint8_t>(ms / 3'600'000);
  t.ti_min = static_cast<std::uint8_t>(ms / 60'000 % 60);
  t.ti_sec = static_cast<std::uint8_t>(ms / 1000 % 60);
  t.ti_hund = static_cast<std::uint8_t>(ms / 10 % 100);
  return t;
}

std::chrono::milliseconds BenchDevices::until_next_second() {
  return std::chrono::milliseconds(1000 - wall_ms_ % 1000);
}

// As the terminal layer flushes: a frame at every wait, whether or not
// anything was drawn since the last one.
void BenchDevices::flush() {
  if (keep_written_) {
    // Not timed: the figures that keep the bytes are of the bytes alone.
    written_ += presenter_.frame(console_, kTerminalSize);
    bytes_ = written_.size();
  } else {
    bytes_ += presenter_.frame(console_, kTerminalSize).size();
  }
  last_flush_end_ = Clock::now();
}

void BenchDevices::next_action(std::optional<std::chrono::milliseconds> clock_wait) {
  finish_action();
  const std::optional<Action> action = source_.next();
  if (!action) throw SessionEnded{};
  current_ = *action;
  started_ = Clock::now();
  last_flush_end_ = started_;
  switch (current_.kind) {
    case Action::Kind::key:
      feed(current_.bytes);
      break;
    case Action::Kind::tick:
      // A screen that waits on the clock wakes at the next second; one that
      // waits for a key alone sees nothing of it.
      wall_ms_ += clock_wait ? clock_wait->count() : until_next_second().count();
      break;
    case Action::Kind::start:
      break;
  }
}

void BenchDevices::finish_action() {
  observer_.finished(ActionResult{current_, bytes_, last_flush_end_ - started_,
                                  shown_known_ ? &shown_ : nullptr, console_.cells(),
                                  console_.wherex(), console_.wherey(), written_});
  shown_ = console_.cells();
  shown_known_ = true;
  bytes_ = 0;
  written_.clear();
}

// The bytes arrive at once; a lone Escape is told by the silence after it,
// which the decoder is given straight away.
void BenchDevices::feed(std::string_view bytes) {
  decoder_time_ += kKeyGap;
  decoder_.feed(bytes, decoder_time_);
  if (const auto deadline = decoder_.deadline(); deadline && !decoder_.has_key()) {
    decoder_time_ = *deadline;
    decoder_.tick(decoder_time_);
  }
}

}  // namespace tavelin::bench
