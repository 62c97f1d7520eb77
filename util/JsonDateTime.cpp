// Round-trip date-time text: calendar from std::chrono, zone offsets from the C library.
#include "util/JsonDateTime.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

// Converts between a tick count with its kind and round-trip text. ToText splits the ticks into
// whole days, which become a calendar date, and the rest, which becomes the time of day; FromText
// checks each piece and adds them up again. Only Local values consult the machine's time zone.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
// Must equal kDaysTo1970 * kTicksPerDay, here 719,162 * 864,000,000,000.
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;
constexpr std::int64_t kDaysTo1970 = 719'162;
constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999

// Seconds to add to UTC to get local time at that instant; 0 if the C library cannot convert it.
long OffsetAtUnixSecond(std::int64_t seconds) {
  const auto t = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

// The zone offset in force when the local clock showed `localTicks`.
long OffsetOfLocal(std::int64_t localTicks) {
  // Reads the local clock as if it were UTC, then corrects it by the offset found there and looks
  // again. At +07:00, local 12:00 is first taken as 12:00 UTC, then as 05:00 UTC, whose offset is
  // returned.
  const std::int64_t naive = (localTicks - kUnixEpochTicks) / kTicksPerSecond;
  return OffsetAtUnixSecond(naive - OffsetAtUnixSecond(naive));
}

bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::string JsonDateTime::ToText() const {
  // Keeps the year within four digits. FromText can yield ticks below 0, as for
  // "0001-01-01T00:00:00+07:00" on a machine set to UTC.
  const std::int64_t clamped = ticks < 0 ? 0 : (ticks > kMaxTicks ? kMaxTicks : ticks);
  const std::int64_t days = clamped / kTicksPerDay;
  const std::int64_t inDay = clamped % kTicksPerDay;
  const std::chrono::year_month_day date{
      std::chrono::sys_days{std::chrono::days{days - kDaysTo1970}}};
  const std::int64_t seconds = inDay / kTicksPerSecond;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%07lld",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60),
                static_cast<long long>(inDay % kTicksPerSecond));
  std::string text = buffer;
  if (kind == Kind::Utc) {
    text += 'Z';
  } else if (kind == Kind::Local) {
    const long offset = OffsetOfLocal(clamped);
    // The sign is printed apart, so the division works on a positive number: -12600 seconds gives
    // 210 minutes, printed "-03:30".
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    std::snprintf(buffer, sizeof buffer, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    text += buffer;
  }
  return text;
}

// Writes value only on success and why only on failure.
bool JsonDateTime::FromText(std::string_view text, JsonDateTime& value, std::string& why) {
  auto fail = [&] {
    why = "\"" + std::string(text) + "\" is not a round-trip date-time";
    return false;
  };
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The size test must come before text[4]: it guarantees every fixed position up to 18.
  if (!Digits(text, 0, 4, year) || text.size() < 19 || text[4] != '-' ||
      !Digits(text, 5, 2, month) || text[7] != '-' || !Digits(text, 8, 2, day) || text[10] != 'T' ||
      !Digits(text, 11, 2, hour) || text[13] != ':' || !Digits(text, 14, 2, minute) ||
      text[16] != ':' || !Digits(text, 17, 2, second)) {
    return fail();
  }
  std::size_t at = 19;
  std::int64_t fraction = 0;
  if (at < text.size() && text[at] == '.') {
    ++at;
    int count = 0;
    // An eighth digit is left for the zone check, which refuses it.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && count < 7) {
      fraction = fraction * 10 + (text[at++] - '0');
      ++count;
    }
    if (count == 0) return fail();
    // Scales to ticks: ".5" reads as 5 and grows to 5,000,000, half a second.
    for (; count < 7; ++count) fraction *= 10;
  }
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  // ok() refuses days such as 2015-02-29 but accepts year 0, hence the separate year test.
  if (!date.ok() || year < 1 || hour > 23 || minute > 59 || second > 59) return fail();
  const std::int64_t days = std::chrono::sys_days{date}.time_since_epoch().count() + kDaysTo1970;
  const std::int64_t ticks =
      days * kTicksPerDay + (hour * 3600LL + minute * 60LL + second) * kTicksPerSecond + fraction;
  const std::string_view zone = text.substr(at);
  if (zone.empty()) {
    value = JsonDateTime{ticks, Kind::Unspecified};
    return true;
  }
  if (zone == "Z") {
    value = JsonDateTime{ticks, Kind::Utc};
    return true;
  }
  int offsetHours = 0, offsetMinutes = 0;
  if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || !Digits(zone, 1, 2, offsetHours) ||
      zone[3] != ':' || !Digits(zone, 4, 2, offsetMinutes) || offsetHours > 14 ||
      offsetMinutes > 59) {
    return fail();
  }
  const std::int64_t offset =
      (zone[0] == '-' ? -1 : 1) * (offsetHours * 3600LL + offsetMinutes * 60LL) * kTicksPerSecond;
  // The text's own offset is dropped once the instant is known: "12:00:00+07:00" is 05:00 UTC,
  // stored as 07:00 on a machine at +02:00.
  const std::int64_t utc = ticks - offset;
  const std::int64_t utcSeconds = (utc - kUnixEpochTicks) / kTicksPerSecond;
  value = JsonDateTime{utc + OffsetAtUnixSecond(utcSeconds) * kTicksPerSecond, Kind::Local};
  return true;
}
