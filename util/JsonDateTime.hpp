// A date-time field of a saved record, written as round-trip text ("2016-01-01T00:00:00.0000000Z").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/JsonSerializer.hpp"

// The value is a tick count (100 ns since 0001-01-01) plus what it is relative to. Text forms:
// UTC ends in "Z", local time ends in the zone's offset ("+07:00"), unspecified has neither.
struct JsonDateTime {
  enum class Kind { Unspecified, Utc, Local };
  std::int64_t ticks = 0;
  Kind kind = Kind::Unspecified;

  // The round-trip text: seven fraction digits, then "Z", the local offset, or nothing.
  std::string ToText() const;
  // Parses the round-trip text (1-7 fraction digits, or none). A text with an offset becomes
  // the local time of this machine at that instant. False with a reason on a bad text.
  static bool FromText(std::string_view text, JsonDateTime& value, std::string& why);

  bool operator==(const JsonDateTime&) const = default;
};

inline void TilesJsonWriteValue(nlohmann::json& out, const JsonDateTime& value) {
  out = value.ToText();
}
inline bool TilesJsonReadValue(const nlohmann::json& in, JsonDateTime& value, std::string& why) {
  if (!in.is_string()) {
    why = std::string("expected a date-time text, found ") + in.type_name();
    return false;
  }
  return JsonDateTime::FromText(in.get_ref<const std::string&>(), value, why);
}
