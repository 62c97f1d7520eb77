// Analytics events to and from their stored JSON line.
#include "host/analytics/AnalyticsEvent.hpp"

#include <nlohmann/json.hpp>

namespace host {

// Writes an event as a JSON object and reads it back. ToJsonLine reaches to_json through the
// library's conversion lookup, and FromJsonLine looks for the same five keys. Reading insists only
// on a text name; parameters may be missing, but must be well formed when present.
void to_json(nlohmann::json& j, const AnalyticsEvent& event) {
  nlohmann::json params = nlohmann::json::object();
  for (const auto& entry : event.parameters) {
    const std::string& key = entry.first;
    // The variant's current type picks the JSON type, so a flag becomes true or false and a text
    // becomes a string.
    std::visit([&params, &key](const auto& v) { params[key] = v; }, entry.second);
  }
  j = nlohmann::json{{"name", event.name},
                     {"parameters", std::move(params)},
                     {"time_ms", event.timeMs},
                     {"sequence", event.sequence},
                     {"installation_id", event.installationId}};
}

std::string AnalyticsEvent::ToJsonLine() const {
  // Replacement characters keep a line valid even for a name that is not UTF-8.
  return nlohmann::json(*this).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool AnalyticsEvent::FromJsonLine(std::string_view line, AnalyticsEvent& event,
                                  std::string* error) {
  auto fail = [error](std::string why) {
    if (error != nullptr) *error = std::move(why);
    return false;
  };
  // With exceptions off, bad text gives a discarded value, which the object check below turns
  // away.
  const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
  if (!j.is_object()) return fail("not a JSON object");
  const auto name = j.find("name");
  if (name == j.end() || !name->is_string()) return fail("no event name");
  // Filled on the side, so a failure further down leaves the caller's event as it was.
  AnalyticsEvent read;
  read.name = name->get<std::string>();
  if (const auto params = j.find("parameters"); params != j.end()) {
    if (!params->is_object()) return fail("parameters are not an object");
    for (const auto& [key, value] : params->items()) {
      if (value.is_boolean()) {
        read.parameters[key] = value.get<bool>();
      } else if (value.is_number_integer()) {
        // Tested before is_number, which also holds for integers: 3 is kept as an int64, 3.5 as a
        // double.
        read.parameters[key] = value.get<std::int64_t>();
      } else if (value.is_number()) {
        read.parameters[key] = value.get<double>();
      } else if (value.is_string()) {
        read.parameters[key] = value.get<std::string>();
      } else {
        return fail("parameter " + key + " is not a text, number or flag");
      }
    }
  }
  // From here on a missing or mistyped field keeps its default instead of failing the line.
  if (const auto t = j.find("time_ms"); t != j.end() && t->is_number_integer()) {
    read.timeMs = t->get<std::int64_t>();
  }
  if (const auto s = j.find("sequence"); s != j.end() && s->is_number_integer()) {
    read.sequence = s->get<std::int64_t>();
  }
  if (const auto id = j.find("installation_id"); id != j.end() && id->is_string()) {
    read.installationId = id->get<std::string>();
  }
  event = std::move(read);
  return true;
}

}  // namespace host
