// Screen adaptation of scene objects, applied once when they wake: a taller-than-wide factor
// k = 0.5625 / (screen width / height) moves or scales them.
#pragma once

#include "host/core/Component.hpp"

// Multiplies its object's local y by k on screens wider than 9:16 (k < 0.99).
class AutoPosYByScreenRatio : public host::Component {
 public:
  void Awake() override;
};

// Sets its object's local y scale to k, and x too when forceX is set.
class AutoScaleYByScreen : public host::Component {
 public:
  explicit AutoScaleYByScreen(bool forceXScale = false) : forceX(forceXScale) {}
  bool forceX = false;
  void Awake() override;
};
