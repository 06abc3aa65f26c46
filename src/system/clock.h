// The clock and calendar in local time, as the PC's records hold them.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>

#include "screen/devices.h"

namespace tavelin {

struct WallTime {
  std::time_t seconds = 0;
  long nanoseconds = 0;
};

WallTime wall_now();
TimeOfDay time_of_day(WallTime t);

// The time of day as time_of_day gives it, with the local time broken down
// once a minute instead of every call: within a minute whose offset from UTC
// does not change (checked at its first and last second when it is taken)
// the seconds count on from its start. The zone is the one localtime_r
// uses when the minute is taken.
class MinuteClock {
 public:
  TimeOfDay time_of_day(WallTime t);

 private:
  bool holds(std::time_t seconds) const {
    return valid_ && seconds >= start_ && seconds - start_ < 60;
  }
  void take_minute(std::time_t seconds);

  bool valid_ = false;
  std::time_t start_ = 0;  // the minute's first second
  std::uint8_t hour_ = 0;
  std::uint8_t minute_ = 0;
};

Date date_of(WallTime t);
// How long until the wall-clock second after `t` begins; at least 1 ms.
std::chrono::milliseconds until_second_after(WallTime t);

}  // namespace tavelin
