// Devices for in-process tests: keys come from a script, the clock is set by
// the test, and the speaker counts beeps. When the script runs out, a wait
// for a key throws ScriptEnded, which ends the screen under test.
#pragma once

#include <chrono>
#include <deque>
#include <exception>
#include <vector>

#include "screen/devices.h"

namespace tavelin::testing {

struct ScriptEnded : std::exception {};

class ScriptedDevices : public Devices {
 public:
  // One step of the script: a key code, or seconds passing on the clock.
  struct Step {
    int key = -1;
    int seconds = 0;
  };
  static Step key(int code) { return {code, 0}; }
  static Step pause(int seconds) { return {-1, seconds}; }

  void script(std::initializer_list<Step> steps) { steps_.insert(steps_.end(), steps); }
  void keys(std::initializer_list<int> codes) {
    for (int c : codes) steps_.push_back(key(c));
  }

  int read_key() override {
    skip_pauses();
    if (steps_.empty()) throw ScriptEnded{};
    const int code = steps_.front().key;
    steps_.pop_front();
    ++keys_read;
    return code;
  }
  bool key_waiting() override {
    ++key_tests;
    return !steps_.empty() && steps_.front().key >= 0;
  }
  int peek_key() override { return steps_.front().key; }
  void wait_for_key(std::chrono::milliseconds timeout) override {
    ++waits;
    if (steps_.empty()) throw ScriptEnded{};
    if (steps_.front().key >= 0) return;
    // The time runs to the requested end, or a pause step is used up.
    const int ms = static_cast<int>(timeout.count());
    millis_ += ms;
    normalise();
    Step& pause = steps_.front();
    pause.seconds -= 1;  // one wait per second of the pause
    if (pause.seconds <= 0) steps_.pop_front();
  }

  void sound(unsigned hz) override { tones.push_back(hz); }
  void nosound() override { ++silences; }
  bool audible() const override { return audible_speaker; }
  void delay(unsigned ms) override { delays.push_back(ms); }

  TimeOfDay gettime() override {
    TimeOfDay t;
    t.ti_hour = static_cast<std::uint8_t>(hour);
    t.ti_min = static_cast<std::uint8_t>(minute);
    t.ti_sec = static_cast<std::uint8_t>(second);
    t.ti_hund = static_cast<std::uint8_t>(millis_ / 10);
    return t;
  }
  Date getdate() override { return date; }
  std::chrono::milliseconds until_next_second() override {
    return std::chrono::milliseconds(1000 - millis_);
  }

  void set_time(int h, int m, int s) { hour = h, minute = m, second = s, millis_ = 0; }

  int hour = 12, minute = 0, second = 0;
  Date date{1998, 1, 3};
  bool audible_speaker = true;
  std::vector<unsigned> tones;
  std::vector<unsigned> delays;
  int silences = 0;
  int keys_read = 0;
  int key_tests = 0;
  int waits = 0;

 private:
  void skip_pauses() {
    while (!steps_.empty() && steps_.front().key < 0) {
      second += steps_.front().seconds;
      normalise();
      steps_.pop_front();
    }
  }
  void normalise() {
    second += millis_ / 1000;
    millis_ %= 1000;
    minute += second / 60;
    second %= 60;
    hour = (hour + minute / 60) % 24;
    minute %= 60;
  }
  std::deque<Step> steps_;
  int millis_ = 0;
};

}  // namespace tavelin::testing
