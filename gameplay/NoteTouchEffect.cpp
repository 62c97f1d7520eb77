// Hold glow: shown while its flag is set, fading out when cleared.
#include "gameplay/NoteTouchEffect.hpp"

#include "host/core/Engine.hpp"

// Places a glow at the touch point at full alpha and, once the touch ends, lets Update fade it to
// zero. OnTouchDown stops a fade still running, so a glow can be used again before the last one
// has ended.
void NoteTouchEffect::Start() {
  if (spriteRenderer == nullptr) spriteRenderer = gameObject().GetComponent<host::SpriteRenderer>();
}

void NoteTouchEffect::OnTouchDown(host::Vec2 position) {
  // Only x and y follow the touch; the object keeps its own z.
  gameObject().SetPosition({position.x, position.y, gameObject().position().z});
  showFlag = true;
  OnAnimationShowStart();
}

void NoteTouchEffect::OnTouchUp() {
  showFlag = false;
  if (spriteRenderer == nullptr) return;
  // Starting from the current alpha rather than 1 keeps a release during a fade from flashing
  // bright.
  hide_.Start(spriteRenderer->alpha, 0.0f, 0.15f);
}

void NoteTouchEffect::Update() {
  if (!hide_.active || spriteRenderer == nullptr) return;
  bool done = false;
  spriteRenderer->alpha = hide_.Step(host::Time::deltaTime(), &done);
  if (done) OnAnimationHideComplete();
}

NoteTouchEffect* NoteTouchEffect::Instantiate() {
  host::GameObject* copy =
      host::CurrentWorld().CreateObject(gameObject().name(), gameObject().parent());
  copy->layer = gameObject().layer;
  copy->localScale = gameObject().localScale;
  auto* effect = copy->AddComponent<NoteTouchEffect>();
  if (spriteRenderer != nullptr) {
    auto* sprite = copy->AddComponent<host::SpriteRenderer>();
    sprite->size = spriteRenderer->size;
    sprite->color = spriteRenderer->color;
    sprite->style = spriteRenderer->style;
    sprite->sortingOrder = spriteRenderer->sortingOrder;
    // The copy stays unseen until its OnTouchDown raises alpha to 1.
    sprite->alpha = 0.0f;
    // Set here so the copy can be used before its Start has run.
    effect->spriteRenderer = sprite;
  }
  return effect;
}

void NoteTouchEffect::OnAnimationShowStart() {
  hide_.Stop();
  if (spriteRenderer != nullptr) spriteRenderer->alpha = 1.0f;
}

void NoteTouchEffect::OnAnimationHideComplete() {
  if (spriteRenderer != nullptr) spriteRenderer->alpha = 0.0f;
}
