// The wall clock and calendar in the PC's terms.
#include "system/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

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

}  // namespace
}  // namespace tavelin
