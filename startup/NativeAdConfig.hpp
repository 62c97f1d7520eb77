// The cross-promotion block of the game configuration: a fallback entry, the chosen one, all.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

#include "startup/CrossPromotionModel.hpp"

struct NativeAdConfig {
  std::optional<CrossPromotionModel> crossdefault;  // the fallback entry
  std::optional<CrossPromotionModel> currentcross;  // the entry chosen for this run
  std::vector<CrossPromotionModel> data;
};

// JSON with the field names as keys; an absent entry is null.
void to_json(nlohmann::json& j, const NativeAdConfig& config);
void from_json(const nlohmann::json& j, NativeAdConfig& config);
