// One analytics event as it is stored and sent: its name, its parameters, when it happened and
// which installation sent it (a random id, nothing else about the player).
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <variant>

namespace host {

using AnalyticsValue = std::variant<std::int64_t, double, bool, std::string>;
using AnalyticsParameters = std::map<std::string, AnalyticsValue, std::less<>>;

class AnalyticsEvent {
 public:
  std::string name;
  AnalyticsParameters parameters;
  std::int64_t timeMs = 0;    // Unix time in milliseconds
  std::int64_t sequence = 0;  // counts up within one run of the game
  std::string installationId;

  // One compact JSON object: {"name","parameters","time_ms","sequence","installation_id"}.
  std::string ToJsonLine() const;
  // The event of one stored line; false with a reason when the line is not one.
  static bool FromJsonLine(std::string_view line, AnalyticsEvent& event, std::string* error);
};

void to_json(nlohmann::json& j, const AnalyticsEvent& event);

}  // namespace host
