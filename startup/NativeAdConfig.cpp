// Cross-promotion block to and from JSON.
#include "startup/NativeAdConfig.hpp"

#include <nlohmann/json.hpp>

#include "startup/JsonField.hpp"

namespace {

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
