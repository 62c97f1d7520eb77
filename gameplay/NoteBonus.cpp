// Bonus tile behaviour.
#include "gameplay/NoteBonus.hpp"

#include "gameplay/DiamondEffectController.hpp"
#include "host/core/GameObject.hpp"

// Accepts one press: it marks the tile finished, plays the diamond effect if its controller exists
// and answers taken and bonus without a rating. A further press still records its cover but gets
// an empty result.
PressResult NoteBonus::Press(TouchCover* cover, int /*mode*/) {
  touchCover = cover;
  if (!isClickable) return {};
  isFinish = true;
  isClickable = false;
  PressResult result;
  result.taken = true;
  result.bonus = true;
  if (DiamondEffectController::HasInstance()) {
    DiamondEffectController::Instance()->PlayEffect(gameObject().position());
  }
  EffectWhenFinish();
  return result;
}
