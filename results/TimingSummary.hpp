// The result screen's timing summary: the run's perfect, good and bad counts, and a small
// histogram of how early or late the presses were, so a player sees whether they rush or drag.
#pragma once

#include <array>
#include <string>

#include "host/core/Component.hpp"

namespace host {
class GameObject;
class Label;
class UISprite;
}  // namespace host

class PressTiming;

class TimingSummary : public host::Component {
 public:
  static constexpr int kBins = 15;
  static constexpr float kRangeMs = 150.0f;  // the histogram spans ±this
  static constexpr float kBarHeight = 70.0f;
  // Offsets closer to the perfect moment than this count as neither early nor late.
  static constexpr float kDeadZoneMs = 10.0f;

  host::Label* countsLabel = nullptr;
  host::Label* tendencyLabel = nullptr;
  std::array<host::UISprite*, kBins> bars{};

  // Builds the summary under `parent`, centred at `pos`.
  static TimingSummary* Build(host::GameObject* parent, float x, float y);
  // Shows the counts and the histogram of `timing`.
  void Refresh(int perfect, int good, int bad, const PressTiming& timing);
  // "Early 4 · Late 9 · avg +12 ms": the line under the histogram.
  static std::string TendencyText(const PressTiming& timing);
};
