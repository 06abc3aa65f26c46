#include "system/clock.h"

#include <algorithm>

namespace tavelin {
namespace {

std::tm local(std::time_t seconds) {
  std::tm parts{};
  localtime_r(&seconds, &parts);
  return parts;
}

template <typename T>
T narrow(int value) {
  return static_cast<T>(value);
}

}  // namespace

WallTime wall_now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return {now.tv_sec, now.tv_nsec};
}

TimeOfDay time_of_day(WallTime t) {
  const std::tm parts = local(t.seconds);
  TimeOfDay time;
  time.ti_hour = narrow<std::uint8_t>(parts.tm_hour);
  time.ti_min = narrow<std::uint8_t>(parts.tm_min);
  time.ti_sec = narrow<std::uint8_t>(std::min(parts.tm_sec, 59));  // a leap second shows as :59
  time.ti_hund = narrow<std::uint8_t>(static_cast<int>(t.nanoseconds / 10'000'000));
  return time;
}

TimeOfDay MinuteClock::time_of_day(WallTime t) {
  if (!holds(t.seconds)) take_minute(t.seconds);
  if (!holds(t.seconds)) return tavelin::time_of_day(t);
  TimeOfDay time;
  time.ti_hour = hour_;
  time.ti_min = minute_;
  time.ti_sec = narrow<std::uint8_t>(static_cast<int>(t.seconds - start_));
  time.ti_hund = narrow<std::uint8_t>(static_cast<int>(t.nanoseconds / 10'000'000));
  return time;
}

// A minute is kept only where its first second shows :00 and its last :59
// in the same hour, minute and offset from UTC: then no change of the offset
// (a switch to or from summer time) and no leap second falls inside it.
void MinuteClock::take_minute(std::time_t seconds) {
  const std::tm now = local(seconds);
  const std::time_t start = seconds - now.tm_sec;
  const std::tm first = local(start);
  const std::tm last = local(start + 59);
  const auto same_minute = [&now](const std::tm& other, int second) {
    return other.tm_sec == second && other.tm_min == now.tm_min && other.tm_hour == now.tm_hour &&
           other.tm_yday == now.tm_yday && other.tm_gmtoff == now.tm_gmtoff;
  };
  valid_ = now.tm_sec < 60 && same_minute(first, 0) && same_minute(last, 59);
  start_ = start;
  hour_ = narrow<std::uint8_t>(now.tm_hour);
  minute_ = narrow<std::uint8_t>(now.tm_min);
}

Date date_of(WallTime t) {
  const std::tm parts = local(t.seconds);
  Date date;
  date.da_year = narrow<std::int16_t>(parts.tm_year + 1900);
  date.da_mon = narrow<std::uint8_t>(parts.tm_mon + 1);
  date.da_day = narrow<std::uint8_t>(parts.tm_mday);
  return date;
}

std::chrono::milliseconds until_second_after(WallTime t) {
  constexpr long kMillion = 1'000'000;
  const long left = (1'000'000'000 - t.nanoseconds + kMillion - 1) / kMillion;
  return std::chrono::milliseconds(std::max(1L, left));
}

}  // namespace tavelin
