// Screen adaptation components.
#include "gameplay/AutoPosYByScreenRatio.hpp"

#include "gameplay/InGameUIController.hpp"
#include "host/core/GameObject.hpp"

// Fits scene objects to the screen's shape by one shared factor; the position is multiplied, so a
// second Awake would move it again.
void AutoPosYByScreenRatio::Awake() {
  const float k = InGameUIController::GetScaleByScreen();
  if (k < 0.99f) gameObject().localPosition.y *= k;
}

void AutoScaleYByScreen::Awake() {
  const float k = InGameUIController::GetScaleByScreen();
  gameObject().localScale.y = k;
  if (forceX) gameObject().localScale.x = k;
}
