// Start tile behaviour.
#include "gameplay/NoteStart.hpp"

#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/InGameUIController.hpp"
#include "host/core/GameObject.hpp"

void NoteStart::Press(TouchCover* cover, int /*mode*/) {
  touchCover = cover;
  if (ChordiaGamePlay::m_Instance != nullptr) ChordiaGamePlay::m_Instance->OnStartGame();
  if (!isClickable) return;
  InGameUIController::Instance()->PlaySoundStart();
  isClickable = false;
  gameObject().SetActive(false);
}

void NoteStart::ResetForNewGame() {
  gameObject().SetActive(true);
  if (sprite != nullptr) sprite->color.a = 1.0f;
  isFinish = false;
  isClickable = true;
}
