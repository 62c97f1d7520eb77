// Marker sizing and flashing.
#include "gameplay/NoteDie.hpp"

#include <cmath>

#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"

// Stretches only the marker's vertical scale to suit the row; without a sprite nothing happens.
void NoteDie::Setup(int height) {
  if (sprite != nullptr) sprite->gameObject().localScale.y = NoteDieScale(height);
}

void NoteDie::Flash() {
  flashing_ = 0.0f;
  if (sprite != nullptr) sprite->SetEnabled(true);
}

void NoteDie::Update() {
  if (flashing_ < 0.0f || sprite == nullptr) return;
  // On under the continue offer too, which stops the game clock.
  flashing_ += host::Time::unscaledDeltaTime();
  const int step = static_cast<int>(flashing_ / kFlashStep);
  if (step >= kFlashSteps) {
    flashing_ = -1.0f;
    sprite->SetEnabled(true);
    return;
  }
  sprite->SetEnabled(step % 2 == 0);
}
