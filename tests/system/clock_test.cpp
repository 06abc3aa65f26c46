// The wall clock and calendar in the PC's terms.
#include "system/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace tavelin {
namespace {

TEST(Clock, TimeAndDateAreLocalAndInPcTerms) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // 2024-02-29 23:59:58.987 UTC
  const WallTime t{1709251198, 987'000'000};
  const TimeOfDay time = time_of_day(t);
  EXPECT_EQ(time.ti_hour, 23);
  EXPECT_EQ(time.ti_min, 59);
  EXPECT_EQ(time.ti_sec, 58);
  // Hundredths are cut, not rounded: 987'000'000 ns is 98.7 hundredths and reads as 98.
  EXPECT_EQ(time.ti_hund, 98);
  const Date date = date_of(t);
  EXPECT_EQ(date.da_year, 2024);
  EXPECT_EQ(date.da_mon, 2);
  EXPECT_EQ(date.da_day, 29);
}

TEST(Clock, TheNextSecondIsAtLeastAMillisecondAway) {
  struct Case {
    long nanoseconds;
    long milliseconds;
  };
  // The wait is rounded up to a whole millisecond. From 1 ns, 999'999'999 ns remain and give 1000;
  // from 999'999'999 the single nanosecond left still gives 1, so a caller doesn't wait 0.
  const Case cases[] = {
      {0, 1000}, {1, 1000}, {500'000'000, 500}, {999'000'001, 1}, {999'999'999, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(until_second_after({0, c.nanoseconds}).count(), c.milliseconds) << c.nanoseconds;
  }
}

void use_zone(const char* tz) {
  ::setenv("TZ", tz, 1);
  ::tzset();
}

// Walks the seconds from `from` towards `to` (not included) in steps of
// `step`, forwards or backwards, through one MinuteClock, and compares each
// with the time localtime gives.
void expect_as_localtime(MinuteClock& clock, std::time_t from, std::time_t to, int step,
                         const std::string& zone) {
  for (std::time_t s = from; step > 0 ? s < to : s > to; s += step) {
    std::tm parts{};
    localtime_r(&s, &parts);
    const TimeOfDay time = clock.time_of_day({s, 250'000'000});
    ASSERT_EQ(time.ti_hour, parts.tm_hour) << zone << " at " << s;
    ASSERT_EQ(time.ti_min, parts.tm_min) << zone << " at " << s;
    ASSERT_EQ(time.ti_sec, std::min(parts.tm_sec, 59)) << zone << " at " << s;
    ASSERT_EQ(time.ti_hund, 25) << zone << " at " << s;
  }
}

// Around each switch to and from summer time of 2024 (in Europe, in North
// America, and in a zone whose switches fall in mid-minute), every second,
// once more in steps that do not divide a minute, then backwards as a clock
// set back runs.
TEST(MinuteClock, ShowsWhatLocaltimeShowsAcrossTheOffsetsChanges) {
  const char* const zones[] = {
      "UTC0",
      "CET-1CEST,M3.5.0,M10.5.0/3",
      "EST5EDT,M3.2.0,M11.1.0",
      "TRT-3",
      // Offsets in seconds, summer time 40:28 ahead: a switch in mid-minute.
      "AAA-0:19:32BBB-1:00:00,M3.5.0,M10.5.0/3",
  };
  const std::time_t switches[] = {1711846800, 1729990800, 1710054000,
                                  1730613600, 1711849228, 1729994400};
  constexpr std::time_t kAround = 7200;  // two hours either side
  for (const char* zone : zones) {
    use_zone(zone);
    for (const std::time_t at : switches) {
      MinuteClock every_second;
      expect_as_localtime(every_second, at - kAround, at + kAround, 1, zone);
      MinuteClock in_steps;
      expect_as_localtime(in_steps, at - kAround, at + kAround, 7, zone);
      expect_as_localtime(in_steps, at + 100, at - 100, -1, zone);
    }
  }
}

// Where the zone counts leap seconds, the one at the end of 2016 shows as :59
// twice, as time_of_day shows it.
TEST(MinuteClock, ShowsALeapSecondAsLocaltimeDoes) {
  if (!std::filesystem::exists("/usr/share/zoneinfo/right/UTC")) {
    GTEST_SKIP() << "no zone that counts leap seconds here";
  }
  use_zone("right/UTC");
  constexpr std::time_t kLeap = 1483228826;  // 2016-12-31 23:59:60 in right/UTC
  std::tm parts{};
  localtime_r(&kLeap, &parts);
  ASSERT_EQ(parts.tm_sec, 60);
  MinuteClock clock;
  expect_as_localtime(clock, kLeap - 200, kLeap + 200, 1, "right/UTC");
}

}  // namespace
}  // namespace tavelin
