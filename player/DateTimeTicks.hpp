// Time stamps of the saved records: 64-bit counts of 100 ns since 0001-01-01 00:00:00.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

// A tick count names a calendar date and clock time without a zone; whether it is local or
// UTC is the caller's knowledge. Local conversions use the system's zone rules (TZ) for the
// instant in question, so a stamp taken in summer carries the summer offset.
class DateTimeTicks {
 public:
  static constexpr std::int64_t kTicksPerSecond = 10'000'000;
  static constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
  // Ticks of 1970-01-01 00:00:00.
  static constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

  // Ticks of a calendar date and time (month 1-12, day 1-31), no zone applied.
  static constexpr std::int64_t FromCivil(int year, int month, int day, int hour = 0,
                                          int minute = 0, int second = 0) {
    const std::int64_t days = DaysFromCivil(year, month, day);
    return days * kTicksPerDay +
           (static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second) * kTicksPerSecond;
  }

  struct Civil {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    std::int64_t fraction = 0;  // ticks within the second
    int dayOfWeek = 1;          // 0 = Sunday … 6 = Saturday
  };
  static Civil ToCivil(std::int64_t ticks);

  // The instant as UTC ticks / as the local clock's ticks at that instant.
  static std::int64_t UtcFromTimePoint(std::chrono::system_clock::time_point t);
  static std::int64_t LocalFromTimePoint(std::chrono::system_clock::time_point t);
  // The game's clock: the system clock unless a source is set. Every rule that reads the date
  // or time reads it through these, so tests and `--clock` can move it.
  static std::chrono::system_clock::time_point Now();
  using NowSource = std::function<std::chrono::system_clock::time_point()>;
  static void SetNowSource(NowSource source);  // an empty source restores the system clock
  static std::int64_t UtcNow();
  static std::int64_t LocalNow();
  // The instant a local tick count names (ambiguous autumn hours take the first occurrence).
  static std::chrono::system_clock::time_point TimePointFromLocal(std::int64_t localTicks);
  static std::chrono::system_clock::time_point TimePointFromUtc(std::int64_t utcTicks);

  // Whole seconds (ticks / 10 000 000, truncated toward zero).
  static constexpr std::int64_t Seconds(std::int64_t ticks) { return ticks / kTicksPerSecond; }

 private:
  // Days since 0001-01-01 of the proleptic Gregorian calendar.
  static constexpr std::int64_t DaysFromCivil(int year, int month, int day) {
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (month + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // era * 146097 + doe counts from 0000-03-01; 0001-01-01 is day 306 of that count.
    return era * 146097 + doe - 306;
  }
};
