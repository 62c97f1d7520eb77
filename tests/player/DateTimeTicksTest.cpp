// Ticks of 100 ns since 0001-01-01: calendar arithmetic and local time under real zone rules.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "player/DateTimeTicks.hpp"

namespace {

using std::chrono::seconds;
using std::chrono::system_clock;

// Sets TZ for one test and puts the old value back.
class ZoneGuard {
 public:
  // Tests that depend on local time make one of these first and keep it alive to the end of the
  // test body, because the zone is state of the whole process.
  explicit ZoneGuard(const char* zone) {
    // The old value is copied into a string before setenv, since the pointer from getenv may no
    // longer be valid once the variable changes.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    // The C library keeps its own copy of the zone rules; tzset makes it read TZ again.
    tzset();
  }
  ~ZoneGuard() {
    // An unset TZ and an empty one mean different zones, so a variable that was absent is removed
    // again and not set to "".
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // Empty when TZ was not set at construction.
  std::optional<std::string> old_;
};

system_clock::time_point Unix(std::int64_t s) {
  return system_clock::time_point(seconds(s));
}

TEST(DateTimeTicksTest, CalendarDatesHaveTheirKnownTickCounts) {
  EXPECT_EQ(DateTimeTicks::FromCivil(1, 1, 1), 0);
  EXPECT_EQ(DateTimeTicks::FromCivil(1970, 1, 1), DateTimeTicks::kUnixEpochTicks);
  // 2016-01-01 is 735,963 days after 0001-01-01, and each day has 864,000,000,000 ticks.
  EXPECT_EQ(DateTimeTicks::FromCivil(2016, 1, 1), 635'872'032'000'000'000);
  EXPECT_EQ(DateTimeTicks::FromCivil(2000, 2, 29, 12, 30, 15), 630'874'242'150'000'000);
  // The last whole second of year 9999, one second (10,000,000 ticks) below the start of year
  // 10000.
  EXPECT_EQ(DateTimeTicks::FromCivil(9999, 12, 31, 23, 59, 59), 3'155'378'975'990'000'000);
}

TEST(DateTimeTicksTest, CivilFieldsComeBackWithTheirWeekday) {
  struct Case {
    int y, mo, d, h, mi, s, weekday;
  };
  // Weekdays count from Sunday = 0, so 0001-01-01, a Monday, is 1. The dates sit around the leap
  // rules: 2000 has a 29 February, 2100 has none, so 2100-03-01 directly follows 28 February.
  const Case cases[] = {
      {1, 1, 1, 0, 0, 0, 1},    {1970, 1, 1, 0, 0, 0, 4},   {2000, 2, 29, 23, 59, 59, 2},
      {2016, 1, 1, 0, 0, 0, 5}, {2024, 3, 31, 1, 2, 3, 0},  {2100, 3, 1, 12, 0, 0, 1},
      {2055, 1, 1, 0, 0, 0, 5}, {1600, 12, 31, 6, 7, 8, 0},
  };
  for (const Case& c : cases) {
    // The extra 1234 ticks (123.4 microseconds) must come back as the fraction and leave the
    // second as it was.
    const std::int64_t t = DateTimeTicks::FromCivil(c.y, c.mo, c.d, c.h, c.mi, c.s) + 1234;
    const DateTimeTicks::Civil back = DateTimeTicks::ToCivil(t);
    EXPECT_EQ(back.year, c.y);
    EXPECT_EQ(back.month, c.mo);
    EXPECT_EQ(back.day, c.d);
    EXPECT_EQ(back.hour, c.h);
    EXPECT_EQ(back.minute, c.mi);
    EXPECT_EQ(back.second, c.s);
    EXPECT_EQ(back.fraction, 1234);
    EXPECT_EQ(back.dayOfWeek, c.weekday) << c.y << "-" << c.mo << "-" << c.d;
  }
}

TEST(DateTimeTicksTest, UtcTicksAreTheUnixTimeShifted) {
  EXPECT_EQ(DateTimeTicks::UtcFromTimePoint(Unix(0)), DateTimeTicks::kUnixEpochTicks);
  EXPECT_EQ(DateTimeTicks::UtcFromTimePoint(Unix(1'451'606'400)),
            DateTimeTicks::FromCivil(2016, 1, 1));
  // Times before 1970 are negative Unix seconds and must count down from the epoch: one second is
  // 10,000,000 ticks.
  EXPECT_EQ(DateTimeTicks::UtcFromTimePoint(Unix(-1)), DateTimeTicks::kUnixEpochTicks - 10'000'000);
  EXPECT_EQ(DateTimeTicks::TimePointFromUtc(DateTimeTicks::FromCivil(2016, 1, 1)),
            Unix(1'451'606'400));
}

TEST(DateTimeTicksTest, LocalTicksCarryTheOffsetInForceAtThatInstant) {
  // The rule is spelled out in POSIX form, so no zone database is needed: five hours behind UTC,
  // summer time from the second Sunday of March to the first Sunday of November.
  ZoneGuard zone("EST5EDT,M3.2.0,M11.1.0");
  // 2021-01-15 12:00 UTC is 07:00 standard time; 2021-07-15 12:00 UTC is 08:00 summer time.
  const auto winter = Unix(1'610'712'000);
  const auto summer = Unix(1'626'350'400);
  EXPECT_EQ(DateTimeTicks::LocalFromTimePoint(winter), DateTimeTicks::FromCivil(2021, 1, 15, 7));
  EXPECT_EQ(DateTimeTicks::LocalFromTimePoint(summer), DateTimeTicks::FromCivil(2021, 7, 15, 8));
  // Going back from local ticks has to find the offset from the clock reading alone. That is
  // unique here, but not in the two change-over cases below; the skipped 02:30 in March, read at
  // -5 hours, becomes 07:30 UTC.
  EXPECT_EQ(DateTimeTicks::TimePointFromLocal(DateTimeTicks::FromCivil(2021, 1, 15, 7)), winter);
  EXPECT_EQ(DateTimeTicks::TimePointFromLocal(DateTimeTicks::FromCivil(2021, 7, 15, 8)), summer);
  // 2021-11-07 01:30 happens twice; the first (summer time, 05:30 UTC) is taken.
  EXPECT_EQ(DateTimeTicks::TimePointFromLocal(DateTimeTicks::FromCivil(2021, 11, 7, 1, 30)),
            Unix(1'636'263'000));
  // 2021-03-14 02:30 never happens; it reads with the offset from before the change.
  EXPECT_EQ(DateTimeTicks::TimePointFromLocal(DateTimeTicks::FromCivil(2021, 3, 14, 2, 30)),
            Unix(1'615'707'000));
}

TEST(DateTimeTicksTest, ZonesEastOfGreenwichMoveTheDateForward) {
  // POSIX offsets are what is added to local time to reach UTC, so "-9" means nine hours ahead of
  // UTC.
  ZoneGuard zone("JST-9");
  // 2023-12-31 20:00 UTC is already 2024-01-01 05:00 in a +9 zone.
  const auto t = Unix(1'704'052'800);
  // ToCivil only does calendar arithmetic and knows no zone, so it splits local ticks as readily
  // as UTC ones.
  const DateTimeTicks::Civil local = DateTimeTicks::ToCivil(DateTimeTicks::LocalFromTimePoint(t));
  EXPECT_EQ(local.year, 2024);
  EXPECT_EQ(local.day, 1);
  EXPECT_EQ(local.hour, 5);
  EXPECT_EQ(DateTimeTicks::LocalFromTimePoint(t) - DateTimeTicks::UtcFromTimePoint(t),
            9 * 3600 * DateTimeTicks::kTicksPerSecond);
}

}  // namespace
