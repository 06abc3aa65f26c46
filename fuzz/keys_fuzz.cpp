// Fuzz target for the key decoder: arbitrary bytes in arbitrary reads, with
// arbitrary silences, ticks and reads of the queue between them, in UTF-8 or
// in a single-byte set.
//
// Besides no crash and no undefined behaviour it checks what comes out:
// - Escape (27) only for an ESC that met silence (kEscapeTimeout without a
//   byte) or another ESC; so input without ESC never gives 27. A lone ESC
//   fed to an idle decoder and then left in silence gives exactly 27.
// - 0 always comes with a second code, never 0, 13 or 27; an arrow's code
//   after 0 needs the byte that ends an arrow sequence (A–D) in the input.
// - The queue never holds more than kQueueLimit codes; a tick at the
//   deadline leaves nothing pending.
// - In runs whose reads keep to room(), no code is lost: the codes are those
//   of a second decoder fed the same bytes one at a time and read after
//   each, whose queue never fills.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "terminal/keys.h"

namespace {

using tavelin::KeyDecoder;
using Time = KeyDecoder::Time;
using std::chrono::milliseconds;

void check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "key decoder property broken: %s\n", property);
  std::abort();
}

struct Byte {
  unsigned char value;
  Time at;
};

// Whether the ESC at `i` may become an Escape: it met silence or another ESC.
bool may_be_escape(const std::vector<Byte>& bytes, std::size_t i) {
  if (i + 1 == bytes.size() || bytes[i + 1].at - bytes[i].at >= KeyDecoder::kEscapeTimeout) {
    return true;
  }
  return bytes[i + 1].value == 0x1B;
}

bool is_arrow_code(int code) {
  return code == 72 || code == 75 || code == 77 || code == 80;
}

class Run {
 public:
  Run(const tavelin::Charset& charset, bool within_room)
      : within_room_(within_room), decoder_(charset), reference_(charset) {}

  void feed(std::string chunk, Time now) {
    if (within_room_ && chunk.size() > decoder_.room()) chunk.resize(decoder_.room());
    const bool lone_escape = chunk == "\x1b" && !decoder_.deadline();
    check_lone_escape_at(now, [&] { decoder_.feed(chunk, now); });
    for (const char c : chunk) {
      reference_.feed(std::string(1, c), now);
      while (reference_.has_key()) reference_codes_.push_back(reference_.next());
    }
    for (const char c : chunk) bytes_.push_back({static_cast<unsigned char>(c), now});
    if (lone_escape) lone_escape_at_ = now;
  }

  void tick(Time now) {
    check_lone_escape_at(now, [&] { decoder_.tick(now); });
    reference_.tick(now);
    while (reference_.has_key()) reference_codes_.push_back(reference_.next());
  }

  // Ticks when the decoder asks to; returns the time of the tick, or `now`.
  Time tick_at_deadline(Time now) {
    const std::optional<Time> deadline = decoder_.deadline();
    if (!deadline) return now;
    tick(*deadline);
    check(!decoder_.deadline(), "a tick at the deadline resolves what was pending");
    return std::max(now, *deadline);
  }

  void drain() {
    std::size_t queued = 0;
    while (decoder_.has_key()) {
      codes_.push_back(decoder_.next());
      ++queued;
    }
    check(queued <= KeyDecoder::kQueueLimit, "the queue keeps its limit");
    escapes_seen_.push_back({bytes_.size(), count_escapes()});
  }

  // Silence after the last step, then the verdict on all that came out.
  void finish(Time now) {
    tick(now + KeyDecoder::kStringSilence);  // the longest wait of any sequence
    drain();
    check_escapes();
    check_extended_codes();
    if (within_room_) check(codes_ == reference_codes_, "reads within room() lose no code");
  }

 private:
  struct EscapesSeen {
    std::size_t bytes_fed;
    std::size_t escapes;
  };

  // Runs `step` at `now`; when a lone ESC went into an idle decoder and its
  // silence is over by `now`, the Escape must be the first code it gives.
  template <typename Step>
  void check_lone_escape_at(Time now, Step step) {
    const bool due = lone_escape_at_ && now - *lone_escape_at_ >= KeyDecoder::kEscapeTimeout;
    const bool was_empty = !decoder_.has_key();
    step();
    if (due && was_empty) {
      check(decoder_.has_key() && decoder_.peek() == 27, "a lone ESC left in silence is Escape");
    }
    lone_escape_at_.reset();
  }

  std::size_t count_escapes() const {
    std::size_t n = 0;
    for (const int code : codes_) n += code == 27 ? 1 : 0;
    return n;
  }

  // Every 27 read so far is owed to an ESC fed so far that may be an Escape.
  void check_escapes() const {
    std::vector<std::size_t> owed(bytes_.size() + 1, 0);  // among the first k bytes
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
      const bool counts = bytes_[i].value == 0x1B && may_be_escape(bytes_, i);
      owed[i + 1] = owed[i] + (counts ? 1 : 0);
    }
    for (const EscapesSeen& seen : escapes_seen_) {
      check(seen.escapes <= owed[seen.bytes_fed], "27 only for an ESC that is an Escape");
    }
  }

  void check_extended_codes() const {
    std::size_t arrow_finals = 0;
    for (const Byte& b : bytes_) arrow_finals += (b.value >= 'A' && b.value <= 'D') ? 1 : 0;
    std::size_t arrows = 0;
    for (std::size_t i = 0; i < codes_.size(); ++i) {
      check(codes_[i] >= 0 && codes_[i] <= 255, "codes are 0 to 255");
      if (codes_[i] != 0) continue;
      check(i + 1 < codes_.size(), "0 comes with a second code");
      const int second = codes_[++i];
      check(second != 0 && second != 13 && second != 27, "no 0, Enter or Escape after 0");
      arrows += is_arrow_code(second) ? 1 : 0;
    }
    check(arrows <= arrow_finals, "an arrow code after 0 only for an arrow sequence");
  }

  bool within_room_;
  KeyDecoder decoder_;
  KeyDecoder reference_;  // fed byte by byte and read at once
  std::vector<int> reference_codes_;
  std::vector<Byte> bytes_;
  std::vector<int> codes_;
  std::vector<EscapesSeen> escapes_seen_;
  std::optional<Time> lone_escape_at_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // The terminal's set: UTF-8, or latin-5 (every upper byte a character).
  static const tavelin::Charset kLatin5 = tavelin::single_byte_charset("ISO-8859-9");
  const bool latin5 = input.ConsumeBool();
  Run run(latin5 ? kLatin5 : tavelin::utf8_charset(), input.ConsumeBool());
  Time now = Time{} + std::chrono::hours(1);
  while (input.remaining_bytes() > 0) {
    const int action = input.ConsumeIntegralInRange(0, 7);
    if (action != 6) now += milliseconds(input.ConsumeIntegralInRange(0, 40));
    if (action <= 4) {
      run.feed(input.ConsumeRandomLengthString(32), now);
    } else if (action == 5) {
      run.tick(now);
    } else if (action == 6) {
      now = run.tick_at_deadline(now);
    } else {
      run.drain();
    }
  }
  run.finish(now);
  return 0;
}
