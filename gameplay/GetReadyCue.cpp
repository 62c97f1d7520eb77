// Shows the cue once per run while the board is still empty, then fades it.
#include "gameplay/GetReadyCue.hpp"

#include "gameplay/BoardLabel.hpp"
#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/ui/Localization.hpp"

float GetReadyCue::SecondsUntilFirstTile(InGameUIController& board) {
  if (board.listNoteActive.empty() || board.noteCamera == nullptr || board.lineRoot == nullptr) {
    return -1.0f;
  }
  const host::Camera& camera = *board.noteCamera;
  const host::Vec3 cam = camera.gameObject().position();
  const host::Vec3 top =
      board.lineRoot->InverseTransformPoint({cam.x, cam.y + camera.orthographicSize, 0.0f});
  const float distance = board.listNoteActive.front()->Y() - top.y;
  if (distance <= 0.0f) return 0.0f;
  const float scale = InGameUIController::scale > 0.0f ? InGameUIController::scale : 1.0f;
  const float speed = TessaroGameplayData::Instance().cameraSpeed / scale;  // board units a second
  return speed > 0.0f ? distance / speed : -1.0f;
}

bool GetReadyCue::IsShown() const {
  return label != nullptr && label->gameObject().activeSelf() && label->alpha > 0.0f;
}

void GetReadyCue::Hide() {
  alpha_ = 0.0f;
  if (label != nullptr) {
    label->alpha = 0.0f;
    label->gameObject().SetActive(false);
  }
}

void GetReadyCue::Start() {
  Hide();
}

void GetReadyCue::Update() {
  if (label == nullptr || board == nullptr || stream == nullptr) return;
  // The start tile waiting for its press means a new run: the cue may show once more.
  if (board->startObj != nullptr && board->startObj->IsClickable()) {
    if (phase_ != Phase::Armed) Hide();
    phase_ = Phase::Armed;
    return;
  }
  const GameState state = stream->currentState;
  const bool running = state == GameState::Playing || state == GameState::AutoPlay;
  switch (phase_) {
    case Phase::Armed: {
      if (!running) return;
      const float wait = SecondsUntilFirstTile(*board);
      host::Localization& texts = host::Localization::Instance();
      // Without the table there is no text to show; a key on the screen would be worse.
      if (wait < kShortestWait || !texts.Exists(kTextKey)) {
        phase_ = Phase::Done;
        return;
      }
      label->text = texts.Get(kTextKey);
      label->gameObject().SetActive(true);
      alpha_ = 1.0f;
      label->alpha = alpha_;
      phase_ = Phase::Shown;
      return;
    }
    case Phase::Shown:
      if (!running) {
        Hide();
        phase_ = Phase::Done;
      } else if (SecondsUntilFirstTile(*board) <= 0.0f) {
        phase_ = Phase::Fading;
      }
      return;
    case Phase::Fading:
      alpha_ -= host::Time::deltaTime() / kFadeSeconds;
      if (alpha_ <= 0.0f || !running) {
        Hide();
        phase_ = Phase::Done;
      } else {
        label->alpha = alpha_;
      }
      return;
    case Phase::Done:
      return;
  }
}
