// The offset bar's mapping from pointer to milliseconds.
#include "calibration/OffsetSlider.hpp"

#include <algorithm>
#include <cmath>

#include "gameplay/PlayOffset.hpp"
#include "host/ui/UISprite.hpp"

// Turns a pointer's place along the bar into whole milliseconds, and the value back into the bar's
// fill. Presses and drags both go through Follow, which calls Set and then tells the listeners.
// Set called directly moves the bar without raising onChanged.
void OffsetSlider::Set(float ms) {
  if (!std::isfinite(ms)) ms = 0.0f;
  value_ = std::round(std::clamp(ms, -PlayOffset::kLimitMs, PlayOffset::kLimitMs));
  if (bar != nullptr)
    bar->SetValue((value_ + PlayOffset::kLimitMs) / (2.0f * PlayOffset::kLimitMs));
}

void OffsetSlider::Follow(const host::PointerEvent& e) {
  if (bar == nullptr) return;
  const host::WorldRect r = bar->worldRect();
  // A bar without width would mean dividing by zero below.
  if (r.width() <= 0.0f) return;
  const float t = std::clamp((e.world.x - r.xMin) / r.width(), 0.0f, 1.0f);
  const float before = value_;
  // The left end gives minus the limit, the middle 0; with a limit of 200, three quarters along
  // gives 100 ms.
  Set((t * 2.0f - 1.0f) * PlayOffset::kLimitMs);
  // Compared after rounding, so a drag within the same millisecond tells nobody.
  if (value_ != before) onChanged.Invoke(value_);
}

void OffsetSlider::OnPointerDown(const host::PointerEvent& e) {
  Follow(e);
}

void OffsetSlider::OnDrag(const host::PointerEvent& e) {
  Follow(e);
}
