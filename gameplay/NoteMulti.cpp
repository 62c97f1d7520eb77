// Long tiles: size, hold fill, completion bonus and the looks of each stage.
#include "gameplay/NoteMulti.hpp"

#include <algorithm>
#include <cmath>

#include "gameplay/BoardLabel.hpp"
#include "gameplay/NoteTouchEffectManagement.hpp"
#include "host/core/Engine.hpp"

namespace {
// The held glow pulses 1 -> 0.35 every 0.3 s; a finished tile's body fades to 0.25 in 0.1 s.
constexpr float kGlowLow = 0.35f;
constexpr float kGlowPeriod = 0.3f;
constexpr float kDoneAlpha = 0.25f;
constexpr float kDoneFade = 0.1f;
}  // namespace

// Builds each text once and answers a reference into the static map, which stays valid when the
// map grows. The 100 is a starting bucket count, not a limit.
const std::string& NoteMulti::GetScoreText(int value) {
  static std::unordered_map<int, std::string> listScoreText(100);
  auto it = listScoreText.find(value);
  if (it == listScoreText.end())
    it = listScoreText.emplace(value, "+" + std::to_string(value)).first;
  return it->second;
}

void NoteMulti::Setup(NoteData* noteData, host::Vec3 spawnPos, int loop, int index, int column,
                      bool silent) {
  // The base must run first: it places the tile but also sets the short tile's height, collider
  // and picture, which the lines below replace.
  NoteSimple::Setup(noteData, spawnPos, loop, index, column, silent);
  const TileContext& board = Context();
  const float duration = data != nullptr ? data->duration : 0.0f;
  score = LongTileScore(duration);
  if (lbScoreLabel != nullptr) lbScoreLabel->SetActive(false);
  height = TileRules::LongTileHeight(duration, board.beginDistanceBySecond);

  if (box != nullptr) {
    box->size.y = LongTileColliderHeight(board.speedFactor);
    // Half the size less the drop keeps the collider's bottom edge at kLongColliderOffsetDrop
    // below the tile's origin, however tall the collider is.
    box->offset.y = box->size.y / 2.0f - TileRules::kLongColliderOffsetDrop;
  }

  // Looks.
  if (sprite != nullptr) {
    // The body's scale is rounded down to a whole number: a height of 500 gives 104.17, so 104.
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
  // A reused tile may still be fading or glowing from its last run; without these stops Update
  // would overwrite the alpha set above.
  fade_.Stop();
  StopBlink();

  isClickable = true;
  cacheYHeight = 0.0f;
  isFinish = false;
  isMoveComplete = false;
  isActiveAuto = false;
}

void NoteMulti::Reset() {
  NoteSimple::Reset();
  fade_.Stop();
  StopBlink();
}

// Here isFinish means pressed, while isMoveComplete means the hold is over. Unlike the short tile,
// this doesn't call EffectWhenFinish, which waits for OnReleaseTouch.
PressResult NoteMulti::Press(TouchCover* cover, int mode) {
  touchCover = cover;
  if (!isClickable) return {};
  isFinish = true;
  isClickable = false;
  isMoveComplete = false;
  const TileContext& board = Context();
  if (board.SelfPlaying()) isActiveAuto = true;
  const PressResult result = GoodPress(mode);
  if (blinkEffect != nullptr) {
    blinkEffect->gameObject().SetActive(true);
    blinkEffect->alpha = 1.0f;
    blink_.Start(1.0f, kGlowLow, kGlowPeriod, host::Ease::InOutSine, true);
  }
  if (!board.listening && touchKeepEffect != nullptr) touchKeepEffect->OnTouchDown(this, cover);
  return result;
}

// The fill is sized before objActive is shown, so it doesn't appear with the size of an earlier
// hold.
void NoteMulti::OnShowUIWhenPress(host::Vec3 posTouch) {
  cacheYHeight = TileRules::FillStart(posTouch.y, Y());
  SetupActiveHeight();
  if (objActive != nullptr) objActive->SetActive(true);
}

// Dividing by the screen scale turns camera units into board units: at a scale of 0.5, a movement
// of 10 adds 20 to the fill. With a height of 400, a fill at 390 then reaches 410 and completes.
int NoteMulti::IncreaseActiveHeight(float addY) {
  cacheYHeight += addY / Context().screenScale;
  if (cacheYHeight < static_cast<float>(height)) {
    SetupActiveHeight();
    return 0;
  }
  // The regular fill formula ends a little short of the body, so a full tail takes the body's own
  // scale.
  if (tailSprite != nullptr && sprite != nullptr) {
    tailSprite->gameObject().localScale.y = sprite->gameObject().localScale.y;
  }
  return OnReleaseTouch();
}

// The height is capped so the head can't run past the tile's top. At a fill of 400 and a screen
// scale of 1, the tail's scale is about 73.3 and the head sits at 352.
void NoteMulti::SetupActiveHeight() {
  const float h = std::min(cacheYHeight, static_cast<float>(height));
  const float scale = Context().screenScale;
  if (tailSprite != nullptr) tailSprite->gameObject().localScale.y = h / 4.8f - 10.0f / scale;
  if (bottomSprite != nullptr) bottomSprite->gameObject().SetActive(true);
  if (posHeadTransform != nullptr) posHeadTransform->localPosition.y = h - 48.0f / scale;
}

void NoteMulti::OnKeepTouch() {
  const float now = static_cast<float>(host::Time::realtimeSinceStartup());
  if (now - lastUpdate >= 0.06f) lastUpdate = now;
}

// Pays the bonus once: isMoveComplete is set on the first call, and later calls answer 0 until the
// tile is set up or pressed again.
int NoteMulti::OnReleaseTouch() {
  if (isMoveComplete) return 0;
  const int bonus = LongTileBonus(height);
  isMoveComplete = true;
  SetTextNumScore(bonus);
  if (lbScoreLabel != nullptr) lbScoreLabel->SetActive(true);
  EffectWhenFinish();
  StopBlink();
  return bonus;
}

// Leaves isMoveComplete alone and pays nothing, so letting go early isn't counted as a full hold.
void NoteMulti::OnKeepTouchEnd() {
  StopBlink();
  if (touchKeepEffect != nullptr) touchKeepEffect->OnTouchUp(this);
}

// The fade starts from the current alpha rather than 1, so the body doesn't jump in brightness.
void NoteMulti::EffectWhenFinish() {
  if (bgSprite != nullptr) bgSprite->gameObject().SetActive(false);
  if (objActive != nullptr) objActive->SetActive(false);
  if (sprite != nullptr) fade_.Start(sprite->color.a, kDoneAlpha, kDoneFade);
}

void NoteMulti::SetTextNumScore(int n) {
  if (lbScoreLabel == nullptr || LUISriteNum.size() < 2) return;
  // There are only two digit labels, so the number is kept within 0 to 99. A 7 uses the first
  // label alone with the group at x = 45; a 42 shows "4" and "2" with the group moved left to 20.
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
  blink_.Stop();
  if (blinkEffect != nullptr) blinkEffect->gameObject().SetActive(false);
}

// Each tween advances only while it is active and its renderer exists; the glow and the fade run
// independently.
void NoteMulti::Update() {
  const float dt = host::Time::deltaTime();
  if (blink_.active && blinkEffect != nullptr) blinkEffect->alpha = blink_.Step(dt);
  if (fade_.active && sprite != nullptr) sprite->color.a = fade_.Step(dt);
}
