// Short tiles: placement on the board, the press, the rating and the pool cycle.
#include "gameplay/NoteSimple.hpp"

#include <algorithm>
#include <cmath>

#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/GameRandom.hpp"
#include "gameplay/GameplayConfig.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/PerfectControl.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/GameObject.hpp"

float ShortTileColliderHeight(float speedFactor) {
  const float s = std::max(speedFactor, 1.0f);
  return 480.0f + 200.0f + std::min(240.0f * (s - 1.0f), 240.0f);
}

void NoteSimple::Start() {
  centerNotePos = GameplayConfig().NOTE_CENTER;
}

void NoteSimple::SetupInPool(host::GameObject* rootPool) {
  poolRoot = rootPool;
  Reset();
}

void NoteSimple::Reset() {
  tf = &gameObject();
  tf->SetParent(poolRoot);
  tf->localScale = host::Vec3::One();
  tf->localPosition = {};
  isFinish = false;
  isClickable = true;
}

void NoteSimple::ShowPicture(const std::optional<TilePicture>& picture) {
  if (sprite != nullptr && picture) picture->ApplyTo(*sprite);
}

float NoteSimple::Y() const {
  return gameObject().localPosition.y;
}

void NoteSimple::Setup(NoteData* noteData, host::Vec3 spawnPos, int loop, int index, int column,
                       bool silent) {
  gameObject().SetActive(true);
  coffLoop = loop;
  isSilentNote = silent;
  tileIndex = index;
  indexColumn = column;
  if (!isBonus) data = noteData;

  tf = &gameObject();
  InGameUIController* board = InGameUIController::Instance();
  tf->SetParent(board->lineRoot);
  tf->localScale = host::Vec3::One();

  const SongPace pace = CurrentSongPace();
  const float appear = data != nullptr ? data->timeAppear : 0.0f;
  tf->localPosition = {static_cast<float>(column * InGameUIController::tileWidth),
                       spawnPos.y + static_cast<float>(board->fixStartHeight) +
                           appear * pace.beginDistanceBySecond + pace.addExtraDistance,
                       0.0f};

  if (box == nullptr) box = gameObject().GetComponent<host::BoxCollider2D>();
  if (box != nullptr) {
    box->size.y = ShortTileColliderHeight(TessaroGameplayData::Instance().GetSpeedSoundTrack());
    box->offset.y = 240.0f;
  }

  isClickable = true;
  height = 480;
  isFinish = false;
  ShowPicture(onNoteSimple);
  if (sprite != nullptr) sprite->color.a = 1.0f;
}

void NoteSimple::Press(TouchCover* cover, int mode) {
  touchCover = cover;
  if (!isClickable) return;
  isFinish = true;
  isClickable = false;
  ApplyGoodPress(mode);
  EffectWhenFinish();
}

void NoteSimple::ApplyGoodPress(int mode) {
  InGameUIController* board = InGameUIController::Instance();
  if (!isSilentNote && data != nullptr) {
    board->IncreasePressSuccess(*data);
    board->PlaySound(*data, data->timeAppear, data->timeKeepSong,
                     TessaroGameplayData::Instance().speed);
  }
  if (IsAutoPlay()) {
    mode = GameRandom::Range(1, 4);
    if (board->perfectControl != nullptr) board->perfectControl->ShowStatus(mode);
  }
  if (ChordiaGamePlay::m_Instance != nullptr) {
    ChordiaGamePlay::m_Instance->IncreaseAndShowScore(mode, 1);
  }
}

void NoteSimple::EffectWhenFinish() {
  ShowPicture(pressNoteSimple);
}

float NoteSimple::GetTopHeightForPass() const {
  if (IsAutoPlay() || IsListeningMode()) return Y() - 300.0f;
  return Y() + GetDistanceAcceptPass();
}

float NoteSimple::GetTopHeightForReset() const {
  return Y() + static_cast<float>(height) + 400.0f;
}

int NoteSimple::GetModePerfect(host::Vec3 vecPerfect, host::Vec3 pressLocation) const {
  const GameConfigModel& config = GameplayConfig();
  if (std::fabs(vecPerfect.y - pressLocation.y) >= config.DISTANCE_WITH_NOTE) return 1;
  const float d = std::fabs(vecPerfect.y - (Y() + centerNotePos));
  if (d < config.DISTANCE_PERFECT) return 3;
  if (d < config.DISTANCE_GOOD) return 2;
  return 1;
}
