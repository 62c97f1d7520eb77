// Bonus tile behaviour.
#include "gameplay/NoteBonus.hpp"

#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/DiamondEffectController.hpp"
#include "host/core/GameObject.hpp"

void NoteBonus::Press(TouchCover* cover, int /*mode*/) {
  touchCover = cover;
  if (!isClickable) return;
  isFinish = true;
  isClickable = false;
  if (ChordiaGamePlay::m_Instance != nullptr) ChordiaGamePlay::m_Instance->ProcessBonusTile(this);
  if (DiamondEffectController::HasInstance()) {
    DiamondEffectController::Instance()->PlayEffect(gameObject().position());
  }
  EffectWhenFinish();
}
