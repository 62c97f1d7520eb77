// Start tile behaviour.
#include "gameplay/NoteStart.hpp"

#include "host/core/GameObject.hpp"

// Reports startsRun on each press, but startsSong only while isClickable holds; that press clears
// the flag, so ResetForNewGame must arm the tile again.
PressResult NoteStart::Press(TouchCover* cover, int /*mode*/) {
  touchCover = cover;
  PressResult result;
  result.startsRun = true;
  if (!isClickable) return result;
  result.startsSong = true;
  isClickable = false;
  gameObject().SetActive(false);
  return result;
}

void NoteStart::ResetForNewGame() {
  gameObject().SetActive(true);
  if (sprite != nullptr) sprite->color.a = 1.0f;
  isFinish = false;
  isClickable = true;
}
