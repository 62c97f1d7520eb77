// Rating pop-up slot.
#include "gameplay/PerfectEffect.hpp"

#include "gameplay/BoardLabel.hpp"
#include "host/core/Engine.hpp"

namespace {
const char* const kWords[] = {"", "Bad", "Good", "Perfect"};
}

// The index must be 0 to 3, since kWords is read without a check. An index beyond lstSprite leaves
// the old picture, but the caption still changes.
void PerfectEffect::Use(int index) {
  shown = index;
  if (spriteImage != nullptr && index < static_cast<int>(lstSprite.size())) {
    lstSprite[static_cast<std::size_t>(index)].ApplyTo(*spriteImage);
  }
  if (caption != nullptr) caption->text = kWords[index];
}

void PerfectEffect::ShowNormal() {
  Use(0);
}

void PerfectEffect::Hide() {
  pop_.Stop();
  fade_.Stop();
  holdLeft_ = -1.0f;
  SetAlpha(0.0f);
  gameObject().SetActive(false);
}

bool PerfectEffect::Visible() const {
  if (!gameObject().activeSelf()) return false;
  // With a caption, its alpha alone decides; SetAlpha keeps the picture's equal.
  if (caption != nullptr) return caption->alpha > 0.0f;
  return spriteImage == nullptr || spriteImage->alpha > 0.0f;
}

void PerfectEffect::SetAlpha(float a) {
  if (spriteImage != nullptr) spriteImage->alpha = a;
  if (caption != nullptr) caption->alpha = a;
}

void PerfectEffect::ShowAnimated(int index) {
  Use(index);
  ++animations;
  host::GameObject* node = &gameObject();
  node->SetActive(true);
  node->localScale = {0.6f, 0.6f, 1.0f};
  SetAlpha(1.0f);
  pop_.Start(0.6f, 1.0f, 0.12f, host::Ease::OutBack);
  fade_.Stop();
  holdLeft_ = -1.0f;
}

// One phase runs per frame, and each returns before the next can step. With dt at 0.1 the pop
// takes two frames, the hold three (0.15, 0.05, then below 0) and the fade two. The object stays
// active afterwards at alpha 0.
void PerfectEffect::Update() {
  const float dt = host::Time::deltaTime();
  if (pop_.active) {
    bool done = false;
    const float s = pop_.Step(dt, &done);
    gameObject().localScale = {s, s, 1.0f};
    if (done) holdLeft_ = 0.25f;
    return;
  }
  if (holdLeft_ >= 0.0f) {
    holdLeft_ -= dt;
    if (holdLeft_ < 0.0f) fade_.Start(1.0f, 0.0f, 0.2f);
    return;
  }
  if (fade_.active) SetAlpha(fade_.Step(dt));
}
