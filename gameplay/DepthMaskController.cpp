// The tutorial spotlight.
#include "gameplay/DepthMaskController.hpp"

#include <algorithm>

#include "analytics/AnalyticsHelper.hpp"
#include "gameplay/BoardLabel.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/TileFactory.hpp"
#include "gameplay/TileRules.hpp"
#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "host/physics/Screen.hpp"
#include "host/render/SpriteRenderer.hpp"
#include "host/ui/Localization.hpp"

namespace {

// Drawn over the tiles (up to 35), the rating pop-ups (50) and the count-in (55).
constexpr int kShadeOrder = 70;
constexpr int kFrameOrder = 2;          // over the column lines (1), under the tiles
constexpr float kShadeSize = 40000.0f;  // camera units: far past any screen edge
constexpr host::Color kShade{0.0f, 0.0f, 0.02f, 0.8f};
constexpr float kHoleMargin = 18.0f;  // board units around the tile
constexpr float kMessageAbove = 150.0f;
constexpr float kMarkerSize = 150.0f;
constexpr float kHintAbove = 70.0f;
constexpr host::Vec2 kCardSize{820.0f, 220.0f};
constexpr host::Color kCardColour{0.16f, 0.12f, 0.34f, 0.96f};

// Only the first token is replaced, and a text without one comes back unchanged. "Press {key}"
// with F becomes "Press F".
std::string WithKey(const std::string& text, const std::string& key) {
  std::string out = text;
  const std::string token = "{key}";
  const std::size_t at = out.find(token);
  if (at != std::string::npos) out.replace(at, token.size(), key);
  return out;
}

// The pivot is the point of the rectangle that sits at the object's position, by default its
// centre.
host::SpriteRenderer* Part(host::GameObject* parent, const char* name, host::Vec2 size,
                           host::Color color, int order, host::Vec2 pivot = {0.5f, 0.5f}) {
  host::GameObject* obj = host::CurrentWorld().CreateObject(name, parent);
  auto* s = obj->AddComponent<host::SpriteRenderer>();
  s->size = size;
  s->pivot = pivot;
  s->color = color;
  s->sortingOrder = order;
  return s;
}

}  // namespace

// Builds the whole spotlight under the camera object, so it stays in place on the screen, and
// leaves it switched off until SetActive lights a stop.
DepthMaskController* DepthMaskController::Build(host::GameObject* cameraObject) {
  host::World& world = host::CurrentWorld();
  host::GameObject* root = world.CreateObject("DepthMask", cameraObject);
  auto* mask = root->AddComponent<DepthMaskController>();
  host::GameObject* sphare = world.CreateObject("Spotlight", root);
  mask->sphare = sphare;
  // Each shade is anchored on the edge that faces the hole: the upper one by its bottom edge, the
  // left one by its right edge. ForcusNote can then place that edge directly, whatever the size of
  // the shade.
  const host::Vec2 pivots[4] = {{0.5f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.5f}, {0.0f, 0.5f}};
  const char* names[4] = {"ShadeAbove", "ShadeBelow", "ShadeLeft", "ShadeRight"};
  for (int i = 0; i < 4; ++i) {
    mask->shade_[static_cast<std::size_t>(i)] =
        Part(sphare, names[i], {kShadeSize, kShadeSize}, kShade, kShadeOrder, pivots[i]);
  }
  // A glow just larger than the tile, drawn under the tiles so that it rims the lit one.
  mask->frame_ = Part(sphare, "Frame", {272.0f, 480.0f}, {0.55f, 0.9f, 1.0f, 0.55f}, kFrameOrder);
  mask->frame_->style.kind = host::ShapeKind::Rounded;
  mask->frame_->style.cornerRadius = 24.0f * TileFactory::kWorldPerBoardUnit;

  mask->line = &Part(sphare, "Line", {1088.0f, 8.0f}, {0.55f, 0.9f, 1.0f, 0.8f}, kShadeOrder + 1)
                    ->gameObject();
  // A child of the line, so it moves up and down with it and ForcusNote sets only its horizontal
  // place.
  mask->linecenter =
      &Part(mask->line, "LineCenter", {272.0f, 14.0f}, {1.0f, 1.0f, 1.0f, 0.95f}, kShadeOrder + 2)
           ->gameObject();

  auto* ring = Part(sphare, "TapRing", {kMarkerSize * 1.5f, kMarkerSize * 1.5f},
                    {1.0f, 1.0f, 1.0f, 0.35f}, kShadeOrder + 3);
  ring->style.kind = host::ShapeKind::Rounded;
  // Half of the ring's side (1.5 * 150 = 225, half is 0.75 * 150), which rounds the square into a
  // full circle. The dot below does the same with half of 150.
  ring->style.cornerRadius = 0.75f * kMarkerSize * TileFactory::kWorldPerBoardUnit;
  mask->diem_click2 = &ring->gameObject();
  auto* dot = Part(sphare, "TapMarker", {kMarkerSize, kMarkerSize}, {1.0f, 1.0f, 1.0f, 0.85f},
                   kShadeOrder + 4);
  dot->style.kind = host::ShapeKind::Rounded;
  dot->style.cornerRadius = 0.5f * kMarkerSize * TileFactory::kWorldPerBoardUnit;
  mask->diem_click1 = &dot->gameObject();

  host::GameObject* labelObj = world.CreateObject("Message", sphare);
  auto* label = labelObj->AddComponent<BoardLabel>();
  label->worldHeight = 64.0f;
  label->color = {1.0f, 1.0f, 1.0f, 1.0f};
  label->sortingOrder = kShadeOrder + 5;
  label->maxScreenWidth = 0.92f;
  mask->lblTutorial = label;
  host::GameObject* hintObj = world.CreateObject("KeyHint", sphare);
  auto* hint = hintObj->AddComponent<BoardLabel>();
  hint->worldHeight = 44.0f;
  hint->color = {0.55f, 0.9f, 1.0f, 1.0f};
  hint->sortingOrder = kShadeOrder + 5;
  hint->maxScreenWidth = 0.92f;
  mask->lblKeyHint = hint;
  // The closing card sits behind the message, over the dimmed board.
  mask->card_ =
      Part(sphare, "CompleteCard", {kCardSize.x, kCardSize.y}, kCardColour, kShadeOrder + 4);
  mask->card_->style.kind = host::ShapeKind::Rounded;
  mask->card_->style.cornerRadius = 36.0f * TileFactory::kWorldPerBoardUnit;
  mask->card_->gameObject().SetActive(false);
  // Kept so that ForcusNote can put the scale back each time it lights a place.
  mask->defaultScale = sphare->localScale;
  sphare->SetActive(false);
  return mask;
}

float DepthMaskController::GetScaleByScreen() {
  return InGameUIController::GetScaleByScreen();
}

// Read once, at the first use. The order matters: 0 is the text for a short tile, 1 for a long one
// and 2 for the closing stop.
void DepthMaskController::LoadMessages() {
  if (messagesLoaded_) return;
  messagesLoaded_ = true;
  host::Localization& texts = host::Localization::Instance();
  arrMessTuto = {texts.Get("155"), texts.Get("156"), texts.Get("tutorial_empty_spaces")};
}

// Lights one tutorial stop or switches the spotlight off. SetLitTile and SetLaneKey have to be
// called first, because the message, the hint and the size of the hole are taken from what they
// stored.
void DepthMaskController::SetActive(bool active, host::Vec3 pos, int indexNote) {
  LoadMessages();
  if (!active) {
    if (sphare != nullptr) sphare->SetActive(false);
    // Switching off also ends all timers, so no old fade or card carries on when the next stop is
    // lit.
    startAniClick = false;
    guardLeft_ = -1.0f;
    fadeLeft_ = -1.0f;
    completeLeft_ = -1.0f;
    showingComplete_ = false;
    showingRightKey_ = false;
    return;
  }
  // Only notes 0, 4 and 8 are stops; for another index the spotlight stays exactly as it was.
  if (indexNote != 0 && indexNote != 4 && indexNote != 8) return;
  if (sphare != nullptr) sphare->SetActive(true);
  const bool last = indexNote == 8;
  if (lblTutorial != nullptr) {
    // The closing stop lights an empty place; the others speak of the kind of tile they light.
    lblTutorial->text = arrMessTuto[last ? 2 : (litLong_ ? 1 : 0)];
    // The last message stands on its own, larger and warmer, over the stopped board.
    lblTutorial->worldHeight = last ? 84.0f : 64.0f;
    lblTutorial->color = last ? host::Color{1.0f, 0.88f, 0.45f, 1.0f} : host::Color::White();
    lblTutorial->bold = last;
    lblTutorial->alpha = 1.0f;
  }
  // Drops what a closing card may have left running, or its fade would go on to dim the new
  // message.
  fadeLeft_ = -1.0f;
  completeLeft_ = -1.0f;
  showingComplete_ = false;
  showingRightKey_ = false;
  if (card_ != nullptr) card_->gameObject().SetActive(false);
  if (lblKeyHint != nullptr) {
    // Only the stops that wait for a press say how to press.
    const bool hint = !last && !laneKey_.empty();
    lblKeyHint->gameObject().SetActive(hint);
    if (hint) {
      lblKeyHint->text =
          WithKey(host::Localization::Instance().Get("tutorial_press_key"), laneKey_);
      lblKeyHint->color = {0.55f, 0.9f, 1.0f, 1.0f};
      lblKeyHint->alpha = 1.0f;
      host::Log::Info("Tutorial hint: " + lblKeyHint->text);
    }
  }
  ++indexMess;
  // The closing stop passes false and so gets no frame, hit line or tap markers, since there is no
  // tile to press.
  ForcusNote(pos, !last);
  lastStep_ = indexNote == 0 ? "step 1" : indexNote == 4 ? "step 2" : "step 3";
  host::Log::Info("Tutorial " + lastStep_);
  AnalyticsHelper::Instance()->LogTutorialStep(lastStep_);
  if (!last) {
    // Stays false until Update has counted the guard time down. The closing stop starts no guard
    // and leaves the flag alone.
    finishAnimation = false;
    guardLeft_ = kTapGuardSeconds;
  }
}

// Dims the board with four rectangles that leave a hole around the given place. The position comes
// in world space and is first turned into the space of the spotlight's parent.
void DepthMaskController::ForcusNote(host::Vec3 pos, bool effect) {
  if (sphare == nullptr) return;
  host::GameObject* parent = sphare->parent();
  const host::Vec3 local = parent != nullptr ? parent->InverseTransformPoint(pos) : pos;
  // The spotlight itself sits at its parent's origin, so positions worked out in the parent's
  // space can be given straight to its children.
  sphare->localPosition = {0.0f, 0.0f, 0.0f};
  sphare->localScale = defaultScale;
  // Camera units are board units times the screen factor.
  const float k = InGameUIController::scale;
  // Half the tile plus the margin on each side, in camera units. At a factor of 0.5 the margin of
  // 18 becomes 9.
  const float halfW = (0.5f * TileRules::kColumnWidth + kHoleMargin) * k;
  const float halfH = (0.5f * TileRules::kShortTileHeight + kHoleMargin) * k;
  // A long tile is lit over its whole length, upwards from the part on the line.
  const float extra =
      litLong_ ? std::max(0.0f, litHeight_ - static_cast<float>(TileRules::kShortTileHeight)) * k
               : 0.0f;
  // The hole grows only upwards, so its middle rises by half the extra length while its lower edge
  // stays. For a factor of 1, a short height of 480 and a lit tile of 1000, extra is 520 and the
  // middle moves up by 260.
  const float midY = local.y + 0.5f * extra;
  const host::Vec3 at[4] = {{local.x, local.y + halfH + extra, 0.0f},
                            {local.x, local.y - halfH, 0.0f},
                            {local.x - halfW, midY, 0.0f},
                            {local.x + halfW, midY, 0.0f}};
  for (std::size_t i = 0; i < shade_.size(); ++i) {
    if (shade_[i] == nullptr) continue;
    shade_[i]->gameObject().localPosition = at[i];
    // The side pieces reach only the hole's height, so the corners are not dimmed twice.
    if (i >= 2) shade_[i]->size = {kShadeSize, 2.0f * halfH + extra};
  }
  if (frame_ != nullptr) {
    // The glow rims a lit tile; an empty place is only left undimmed, so nothing there looks
    // like a tile to tap.
    frame_->gameObject().SetActive(effect);
    frame_->gameObject().localPosition = {local.x, midY, local.z};
    // The frame is 12 units larger than the hole in each direction, which leaves a rim of 6 on
    // each side.
    frame_->size = {2.0f * halfW + 12.0f * k, 2.0f * halfH + extra + 12.0f * k};
  }
  if (line != nullptr) {
    // The hit line runs through the tile's middle when the board stops it.
    line->localPosition = {0.0f, local.y, 0.0f};
    line->SetActive(effect);
    if (linecenter != nullptr) linecenter->localPosition = {local.x, 0.0f, 0.0f};
  }
  // The texts keep their height while the board's scale shrinks the gaps (a wide window):
  // each gap is at least what keeps the lines apart.
  const float hintH = lblKeyHint != nullptr ? lblKeyHint->worldHeight : 0.0f;
  // With a hint height of 44, a factor of 1 gives max(70, 30) = 70. At 0.3 the scaled gap is only
  // 21, so the text's own need of 30 wins.
  const float hintAbove = std::max(kHintAbove * k, 0.5f * hintH + 8.0f);
  if (lblTutorial != nullptr) {
    // The distance between the centres of the two texts that keeps 12 units free between them. For
    // heights 64 and 44 it is 66: at factor 1 the message stays at 150 (against 136), at 0.3 it is
    // pushed from 45 to 96.
    const float apart = 0.5f * (lblTutorial->worldHeight + hintH) + 12.0f;
    const float above = std::max(kMessageAbove * k, hintAbove + apart);
    lblTutorial->gameObject().localPosition =
        effect ? host::Vec3{0.0f, local.y + halfH + above, 0.0f}
               : host::Vec3{0.0f, local.y + halfH + 2.0f * above, 0.0f};
  }
  if (lblKeyHint != nullptr) {
    lblKeyHint->gameObject().localPosition = {0.0f, local.y + halfH + hintAbove, 0.0f};
  }
  for (host::GameObject* marker : {diem_click1, diem_click2}) {
    if (marker == nullptr) continue;
    marker->localPosition = local;
    marker->localScale = {k, k, 1.0f};
    marker->SetActive(effect);
  }
  // Update blinks the marker only while this is set, and the blink time starts from 0 at each
  // newly lit place.
  startAniClick = effect;
  time = 0.0f;
}

// Only stores the values. They take effect when the next stop is lit, not on a hole already shown.
void DepthMaskController::SetLitTile(bool longTile, float height) {
  litLong_ = longTile;
  litHeight_ = height;
}

void DepthMaskController::SetLaneKey(const std::string& keyName) {
  laneKey_ = keyName;
}

// Replaces the press hint with the text for a wrong key, in a warmer colour. Without a known lane
// key there is nothing to name and the hint stays as it was. The next SetActive takes it back.
void DepthMaskController::ShowRightKey() {
  if (lblKeyHint == nullptr || laneKey_.empty()) return;
  showingRightKey_ = true;
  lblKeyHint->gameObject().SetActive(true);
  lblKeyHint->text = WithKey(host::Localization::Instance().Get("tutorial_wrong_key"), laneKey_);
  lblKeyHint->color = {1.0f, 0.72f, 0.4f, 1.0f};
  lblKeyHint->alpha = 1.0f;
  host::Log::Info("Tutorial hint: " + lblKeyHint->text);
}

// Shows the closing card for kCompleteSeconds, after which Update fades it out. It does not switch
// the spotlight on, so a stop must already be lit for the card to be seen.
void DepthMaskController::AniForEnd() {
  if (lblTutorial == nullptr) return;
  showingComplete_ = true;
  completeLeft_ = kCompleteSeconds;
  fadeLeft_ = -1.0f;
  const float k = InGameUIController::scale;
  lblTutorial->text = host::Localization::Instance().Get("tutorial_complete");
  host::Log::Info("Tutorial complete card: " + lblTutorial->text);
  lblTutorial->alpha = 1.0f;
  lblTutorial->gameObject().localPosition = {0.0f, 0.0f, 0.0f};
  if (lblKeyHint != nullptr) lblKeyHint->gameObject().SetActive(false);
  if (card_ != nullptr) {
    card_->gameObject().localPosition = {0.0f, 0.0f, 0.0f};
    card_->size = {kCardSize.x * k, kCardSize.y * k};
    // Brings back the full opacity, which an earlier fade has taken down to 0.
    card_->color = kCardColour;
    card_->gameObject().SetActive(true);
  }
}

void DepthMaskController::Update() {
  const float dt = host::Time::deltaTime();
  // For these timers a negative value means off. The guard sets finishAnimation once, in the frame
  // that takes it below 0.
  if (guardLeft_ >= 0.0f) {
    guardLeft_ -= dt;
    if (guardLeft_ < 0.0f) finishAnimation = true;
  }
  if (completeLeft_ >= 0.0f) {
    completeLeft_ -= dt;
    // The fade starts in the frame in which the card's time runs out, and the block below already
    // takes its first step.
    if (completeLeft_ < 0.0f) fadeLeft_ = kEndFadeSeconds;
  }
  if (fadeLeft_ >= 0.0f && lblTutorial != nullptr) {
    fadeLeft_ -= dt;
    // Falls evenly from 1 to 0 and is held at 0 when the last frame overshoots, so the alpha never
    // turns negative.
    lblTutorial->alpha = fadeLeft_ > 0.0f ? fadeLeft_ / kEndFadeSeconds : 0.0f;
    // The card is not fully opaque to begin with, so its own alpha is scaled: halfway through the
    // fade it is 0.96 * 0.5 = 0.48.
    if (card_ != nullptr) card_->color.a = kCardColour.a * lblTutorial->alpha;
    if (fadeLeft_ < 0.0f) fadeLeft_ = -1.0f;
  }
  if (!startAniClick || diem_click1 == nullptr) return;
  time += host::Time::smoothDeltaTime();
  if (time >= kBlinkSeconds) {
    // Subtracting the interval instead of starting from 0 keeps the time left over, so the
    // blinking does not drift with the frame rate. Only the dot blinks; the ring stays on.
    time -= kBlinkSeconds;
    diem_click1->SetActive(!diem_click1->activeSelf());
  }
}
