// Cross-promotion block to and from JSON.
#include "startup/NativeAdConfig.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "host/core/Settings.hpp"
#include "startup/JsonField.hpp"

namespace {

// The explicit json(nullptr) gives both branches one type and writes a missing entry as null
// instead of leaving its key out.
nlohmann::json EntryOrNull(const std::optional<CrossPromotionModel>& entry) {
  return entry ? nlohmann::json(*entry) : nlohmann::json(nullptr);
}

}  // namespace

void to_json(nlohmann::json& j, const NativeAdConfig& config) {
  j = nlohmann::json::object();
  j["crossdefault"] = EntryOrNull(config.crossdefault);
  j["currentcross"] = EntryOrNull(config.currentcross);
  j["data"] = config.data;
}

void from_json(const nlohmann::json& j, NativeAdConfig& config) {
  if (!j.is_object()) return;
  json_field::Read(j, "crossdefault", config.crossdefault, "NativeAdConfig");
  json_field::Read(j, "currentcross", config.currentcross, "NativeAdConfig");
  json_field::Read(j, "data", config.data, "NativeAdConfig");
}

void NativeAdConfig::ResetAndRandomNewCross(std::mt19937_64& random) {
  if (data.empty()) {
    currentcross = crossdefault;
    return;
  }
  // An empty currentcross means there was no earlier choice, so nothing is marked; the platform
  // filter runs here, before the draw.
  if (!currentcross) {
    InitWithPlatform();
    currentcross = crossdefault;
  } else {
    // Marked before the filter below, so with A, B and C left and B current, the draw is between A
    // and C.
    host::Settings::SetInt(currentcross->crossname, 1);
    host::Settings::Save();
  }
  std::erase_if(data, [](const CrossPromotionModel& entry) {
    return host::Settings::GetInt(entry.crossname, -1) != -1;
  });
  if (data.empty()) {
    currentcross = crossdefault;
    return;
  }
  // Both ends are inclusive; the empty check above keeps size() - 1 from wrapping.
  std::uniform_int_distribution<std::size_t> pick(0, data.size() - 1);
  currentcross = data[pick(random)];
}

void NativeAdConfig::ResetAndRandomNewCross() {
  static std::mt19937_64 random{std::random_device{}()};
  ResetAndRandomNewCross(random);
}

void NativeAdConfig::InitWithPlatform() {
  std::erase_if(data, [](const CrossPromotionModel& entry) { return !entry.enableinandroid; });
}

// The pointer leads into data, so a later call that erases entries, such as
// ResetAndRandomNewCross, can leave it dangling.
const CrossPromotionModel* NativeAdConfig::FindCross(std::string_view crossname) const {
  const auto it = std::find_if(data.begin(), data.end(), [crossname](const CrossPromotionModel& e) {
    return e.crossname == crossname;
  });
  return it == data.end() ? nullptr : &*it;
}
