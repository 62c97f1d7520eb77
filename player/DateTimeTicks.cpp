// Tick conversions: calendar arithmetic here, zone rules from the C library (localtime_r).
#include "player/DateTimeTicks.hpp"

#include <ctime>
#include <utility>

namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// UTC offset in seconds of the local zone at the given Unix second.
long LocalOffsetAt(std::time_t seconds) {
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

}  // namespace

DateTimeTicks::Civil DateTimeTicks::ToCivil(std::int64_t ticks) {
  Civil c;
  const std::int64_t days = FloorDiv(ticks, kTicksPerDay);
  std::int64_t rest = ticks - days * kTicksPerDay;
  c.fraction = rest % kTicksPerSecond;
  rest /= kTicksPerSecond;
  c.hour = static_cast<int>(rest / 3600);
  c.minute = static_cast<int>(rest / 60 % 60);
  c.second = static_cast<int>(rest % 60);
  // 0001-01-01 was a Monday.
  c.dayOfWeek = static_cast<int>((days - FloorDiv(days, 7) * 7 + 1) % 7);
  // Civil from days, counted from 0000-03-01.
  const std::int64_t z = days + 306;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  c.year = static_cast<int>(yoe + era * 400 + (c.month <= 2 ? 1 : 0));
  return c;
}

std::int64_t DateTimeTicks::UtcFromTimePoint(std::chrono::system_clock::time_point t) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch());
  return kUnixEpochTicks + FloorDiv(ns.count(), 100);
}

std::int64_t DateTimeTicks::LocalFromTimePoint(std::chrono::system_clock::time_point t) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(t).time_since_epoch().count();
  return UtcFromTimePoint(t) +
         static_cast<std::int64_t>(LocalOffsetAt(static_cast<std::time_t>(seconds))) *
             kTicksPerSecond;
}

namespace {
DateTimeTicks::NowSource& Source() {
  static DateTimeTicks::NowSource source;
  return source;
}
}  // namespace

std::chrono::system_clock::time_point DateTimeTicks::Now() {
  const NowSource& source = Source();
  return source ? source() : std::chrono::system_clock::now();
}

void DateTimeTicks::SetNowSource(NowSource source) {
  Source() = std::move(source);
}

std::int64_t DateTimeTicks::UtcNow() {
  return UtcFromTimePoint(Now());
}

std::int64_t DateTimeTicks::LocalNow() {
  return LocalFromTimePoint(Now());
}

std::chrono::system_clock::time_point DateTimeTicks::TimePointFromUtc(std::int64_t utcTicks) {
  const std::int64_t sinceEpoch = utcTicks - kUnixEpochTicks;
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::nanoseconds(sinceEpoch) * 100));
}

std::chrono::system_clock::time_point DateTimeTicks::TimePointFromLocal(std::int64_t localTicks) {
  // Try the offsets in force half a day before and after: the one that maps back onto this
  // local time is right. Both fit in the repeated autumn hour (take the earlier instant);
  // neither fits in the skipped spring hour (read it with the offset from before the change).
  const std::int64_t naive = FloorDiv(localTicks - kUnixEpochTicks, kTicksPerSecond);
  const long before = LocalOffsetAt(static_cast<std::time_t>(naive - 43'200));
  const long after = LocalOffsetAt(static_cast<std::time_t>(naive + 43'200));
  long chosen = before;
  const bool beforeFits = LocalOffsetAt(static_cast<std::time_t>(naive - before)) == before;
  const bool afterFits = LocalOffsetAt(static_cast<std::time_t>(naive - after)) == after;
  if (beforeFits && afterFits) {
    chosen = before > after ? before : after;
  } else if (afterFits) {
    chosen = after;
  }
  return TimePointFromUtc(localTicks - static_cast<std::int64_t>(chosen) * kTicksPerSecond);
}
