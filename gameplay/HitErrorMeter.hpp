// A thin bar under the perfect line with a tick for each rated press, left of the middle when
// the press came early and right when late; ticks fade after a few seconds. A setting of the
// game's own switches it off.
#pragma once

#include <array>
#include <cstdint>

#include "host/core/Component.hpp"

namespace host {
class GameObject;
class SpriteRenderer;
}  // namespace host

class HitErrorMeter : public host::Component {
 public:
  // Settings-store key: 0 hides the meter; absent or any other value shows it.
  static constexpr const char* kSettingKey = "HIT_ERROR_METER";
  // Offsets at the bar's ends, milliseconds; later presses are drawn at the end.
  static constexpr float kRangeMs = 150.0f;
  // Half the bar's width, board units.
  static constexpr float kHalfWidth = 300.0f;
  // Seconds a tick stays fully visible, then seconds it takes to fade.
  static constexpr float kHoldSeconds = 1.5f;
  static constexpr float kFadeSeconds = 1.5f;
  static constexpr std::size_t kTicks = 24;

  // Whether the player wants the meter.
  static bool Enabled();
  static void SetEnabled(bool on);
  // Builds the meter (bar, middle mark, ticks) under `parent`, `below` board units under it.
  static HitErrorMeter* Attach(host::GameObject* parent, float below);
  // Where a press of that offset is drawn, board units from the middle.
  static float TickX(float offsetMs);

  host::SpriteRenderer* bar = nullptr;
  host::SpriteRenderer* middle = nullptr;
  std::array<host::SpriteRenderer*, kTicks> ticks{};

  void Start() override;
  void Update() override;
  // Ticks currently visible (for tests).
  int VisibleTicks() const;

 private:
  std::array<float, kTicks> age_{};
  std::size_t next_ = 0;
  std::uint64_t seen_ = 0;
};
