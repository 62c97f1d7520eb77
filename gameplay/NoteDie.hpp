// The red marker drawn where a wrong press landed, or over a missed tile, sized by the height of
// its row's tile; a missed tile's marker flashes before it stays.
#pragma once

#include "gameplay/TileRules.hpp"
#include "host/core/Component.hpp"
#include "host/render/SpriteRenderer.hpp"

class NoteDie : public host::Component {
 public:
  static constexpr float kFlashStep = 0.1f;
  static constexpr int kFlashSteps = 8;

  host::SpriteRenderer* sprite = nullptr;
  void Setup(int height);
  // Shown and hidden every kFlashStep seconds, kFlashSteps times, then shown for good.
  void Flash();
  void Update() override;

 private:
  float flashing_ = -1.0f;  // seconds since Flash, or below 0 when not flashing
};
