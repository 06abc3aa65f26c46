// The clock and calendar in local time, as the PC's records hold them.
#pragma once

#include <chrono>
#include <ctime>

#include "screen/devices.h"

namespace tavelin {

struct WallTime {
  std::time_t seconds = 0;
  long nanoseconds = 0;
};

WallTime wall_now();
TimeOfDay time_of_day(WallTime t);
Date date_of(WallTime t);
// How long until the wall-clock second after `t` begins; at least 1 ms.
std::chrono::milliseconds until_second_after(WallTime t);

}  // namespace tavelin
