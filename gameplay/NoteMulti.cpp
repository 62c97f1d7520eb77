// Long tiles: size, hold fill, completion bonus and the looks of each stage.
#include "gameplay/NoteMulti.hpp"

#include <algorithm>
#include <cmath>

#include "gameplay/BoardLabel.hpp"
#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/GameplayConfig.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/NoteTouchEffectManagement.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/Engine.hpp"

int LongTileBonus(int heightUnits) {
  // Halves go to the even neighbour.
  const int n = static_cast<int>(std::nearbyint(static_cast<double>(heightUnits) / 480.0));
  return n - 1 > 1 ? n - 1 : 1;
}

float LongTileColliderHeight(float speedFactor) {
  const float extra = speedFactor > 0.0f
                          ? std::min(240.0f * (speedFactor - 1.0f),
                                     static_cast<float>(NoteMulti::MAX_COLLIDER_ADDITIONAL_SIZE)) +
                                100.0f
                          : 0.0f;
  return 700.0f + extra;
}

int LongTileScore(float duration) {
  const float q = duration / 0.3f;
  const int s = static_cast<int>(q);
  return s < 1 ? 1 : s;
}

const std::string& NoteMulti::GetScoreText(int value) {
  static std::unordered_map<int, std::string> listScoreText(100);
  auto it = listScoreText.find(value);
  if (it == listScoreText.end())
    it = listScoreText.emplace(value, "+" + std::to_string(value)).first;
  return it->second;
}

void NoteMulti::Setup(NoteData* noteData, host::Vec3 spawnPos, int loop, int index, int column,
                      bool silent) {
  NoteSimple::Setup(noteData, spawnPos, loop, index, column, silent);
  const float duration = data != nullptr ? data->duration : 0.0f;
  score = LongTileScore(duration);
  if (lbScoreLabel != nullptr) lbScoreLabel->SetActive(false);
  height = static_cast<int>(std::floor(duration * CurrentSongPace().beginDistanceBySecond));

  if (box != nullptr) {
    box->size.y = LongTileColliderHeight(TessaroGameplayData::Instance().GetSpeedSoundTrack());
    box->offset.y = box->size.y / 2.0f - 100.0f;
  }

  // Looks.
  if (sprite != nullptr) {
    sprite->gameObject().localScale.y = std::floor(static_cast<float>(height) / 4.8f);
    if (spriteLongNote) spriteLongNote->ApplyTo(*sprite);
    sprite->color.a = 1.0f;
    sprite->gameObject().SetActive(true);
  }
  if (lineSprite != nullptr) {
    lineSprite->gameObject().localScale = {
        2.0f, (static_cast<float>(height) / 3.1f - 140.0f) / 100.0f, 1.0f};
  }
  if (lbScoreLabel != nullptr)
    lbScoreLabel->localPosition = {40.0f, static_cast<float>(height), 0.0f};
  if (objActive != nullptr) objActive->SetActive(false);
  if (bottomSprite != nullptr) bottomSprite->gameObject().SetActive(false);
  if (headSprite != nullptr && !spriteHead.empty()) spriteHead[0].ApplyTo(*headSprite);
  if (bgSprite != nullptr) bgSprite->gameObject().SetActive(true);
  fadeTween_.Kill();
  StopBlink();

  isClickable = true;
  cacheYHeight = 0.0f;
  isFinish = false;
  isMoveComplete = false;
  isActiveAuto = false;
}

void NoteMulti::Reset() {
  NoteSimple::Reset();
  fadeTween_.Kill();
  StopBlink();
}

void NoteMulti::Press(TouchCover* cover, int mode) {
  touchCover = cover;
  if (!isClickable) return;
  isFinish = true;
  isClickable = false;
  isMoveComplete = false;
  InGameUIController* board = InGameUIController::Instance();
  if (cover != nullptr) board->CacheTouchForNote(cover, this);
  if (IsAutoPlay() || IsListeningMode()) isActiveAuto = true;
  ApplyGoodPress(mode);
  if (blinkEffect != nullptr) {
    blinkEffect->gameObject().SetActive(true);
    blinkEffect->alpha = 1.0f;
    auto* glow = blinkEffect;
    blinkTween_ = host::Tweens()
                      .Alpha([glow] { return glow->alpha; }, [glow](float a) { glow->alpha = a; },
                             0.35f, 0.3f)
                      .SetLoops(-1)
                      .SetEase(host::Ease::InOutSine)
                      .SetLink(&blinkEffect->gameObject());
  }
  if (!IsListeningMode() && touchKeepEffect != nullptr) touchKeepEffect->OnTouchDown(this, cover);
}

void NoteMulti::OnShowUIWhenPress(host::Vec3 posTouch) {
  cacheYHeight = std::max(posTouch.y + 190.0f - Y(), 380.0f);
  SetupActiveHeight();
  if (objActive != nullptr) objActive->SetActive(true);
}

void NoteMulti::IncreaseActiveHeight(float addY) {
  cacheYHeight += addY / InGameUIController::scale;
  if (cacheYHeight < static_cast<float>(height)) {
    SetupActiveHeight();
    return;
  }
  if (tailSprite != nullptr && sprite != nullptr) {
    tailSprite->gameObject().localScale.y = sprite->gameObject().localScale.y;
  }
  OnReleaseTouch();
}

void NoteMulti::SetupActiveHeight() {
  const float h = std::min(cacheYHeight, static_cast<float>(height));
  const float scale = InGameUIController::scale;
  if (tailSprite != nullptr) tailSprite->gameObject().localScale.y = h / 4.8f - 10.0f / scale;
  if (bottomSprite != nullptr) bottomSprite->gameObject().SetActive(true);
  if (posHeadTransform != nullptr) posHeadTransform->localPosition.y = h - 48.0f / scale;
}

void NoteMulti::OnKeepTouch() {
  const float now = static_cast<float>(host::Time::realtimeSinceStartup());
  if (now - lastUpdate >= 0.06f) lastUpdate = now;
}

void NoteMulti::OnReleaseTouch() {
  if (isMoveComplete) return;
  const int bonus = LongTileBonus(height);
  isMoveComplete = true;
  SetTextNumScore(bonus);
  if (lbScoreLabel != nullptr) lbScoreLabel->SetActive(true);
  if (ChordiaGamePlay::m_Instance != nullptr)
    ChordiaGamePlay::m_Instance->IncreaseAndShowScore(0, bonus);
  EffectWhenFinish();
  StopBlink();
}

void NoteMulti::OnKeepTouchEnd() {
  StopBlink();
  if (touchKeepEffect != nullptr) touchKeepEffect->OnTouchUp(this);
}

void NoteMulti::EffectWhenFinish() {
  if (bgSprite != nullptr) bgSprite->gameObject().SetActive(false);
  if (objActive != nullptr) objActive->SetActive(false);
  if (sprite != nullptr) {
    auto* body = sprite;
    fadeTween_ = host::Tweens()
                     .Alpha([body] { return body->color.a; },
                            [body](float a) { body->color.a = a; }, 0.25f, 0.1f)
                     .SetLink(&body->gameObject());
  }
}

void NoteMulti::SetTextNumScore(int n) {
  if (lbScoreLabel == nullptr || LUISriteNum.size() < 2) return;
  n = std::clamp(n, 0, 99);
  if (n < 10) {
    lbScoreLabel->localPosition.x = 45.0f;
    LUISriteNum[1]->gameObject().SetActive(false);
    LUISriteNum[0]->text = std::to_string(n);
  } else {
    lbScoreLabel->localPosition.x = 20.0f;
    LUISriteNum[0]->text = std::to_string(n / 10);
    LUISriteNum[1]->text = std::to_string(n % 10);
    LUISriteNum[1]->gameObject().SetActive(true);
  }
}

void NoteMulti::StopBlink() {
  blinkTween_.Kill();
  if (blinkEffect != nullptr) blinkEffect->gameObject().SetActive(false);
}

void NoteMulti::Update() {
  if (!isActiveAuto) return;
  if (!isMoveComplete) IncreaseActiveHeight(InGameUIController::Instance()->cacheDeltaMove.y);
  if (!isClickable) OnKeepTouch();
}
