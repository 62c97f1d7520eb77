// The cross-promotion block of the game configuration: a fallback entry, the chosen one, all.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "startup/CrossPromotionModel.hpp"

struct NativeAdConfig {
  std::optional<CrossPromotionModel> crossdefault;  // the fallback entry
  std::optional<CrossPromotionModel> currentcross;  // the entry chosen for this run
  std::vector<CrossPromotionModel> data;

  // Chooses the entry to show: the one it replaces is marked as shown (settings store, int 1
  // under its crossname), marked entries leave `data`, and one of the rest is picked at random
  // (or the fallback when none is left).
  void ResetAndRandomNewCross(std::mt19937_64& random);
  void ResetAndRandomNewCross();
  // Drops the entries not enabled on this platform (the desktop counts as the Android build).
  void InitWithPlatform();
  // The first entry with that name, or none.
  const CrossPromotionModel* FindCross(std::string_view crossname) const;
};

// JSON with the field names as keys; an absent entry is null.
void to_json(nlohmann::json& j, const NativeAdConfig& config);
void from_json(const nlohmann::json& j, NativeAdConfig& config);
