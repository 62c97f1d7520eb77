// Hold glow: shown while its flag is set, fading out when cleared.
#include "gameplay/NoteTouchEffect.hpp"

#include "host/core/Engine.hpp"

void NoteTouchEffect::Start() {
  if (spriteRenderer == nullptr) spriteRenderer = gameObject().GetComponent<host::SpriteRenderer>();
}

void NoteTouchEffect::OnTouchDown(host::Vec2 position) {
  gameObject().SetPosition({position.x, position.y, gameObject().position().z});
  showFlag = true;
  OnAnimationShowStart();
}

void NoteTouchEffect::OnTouchUp() {
  showFlag = false;
  if (spriteRenderer == nullptr) return;
  host::SpriteRenderer* s = spriteRenderer;
  anim_.Kill();
  anim_ = host::Tweens()
              .Alpha([s] { return s->alpha; }, [s](float a) { s->alpha = a; }, 0.0f, 0.15f)
              .OnComplete([this] { OnAnimationHideComplete(); })
              .SetLink(&gameObject());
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
    sprite->alpha = 0.0f;
    effect->spriteRenderer = sprite;
  }
  return effect;
}

void NoteTouchEffect::OnAnimationShowStart() {
  anim_.Kill();
  if (spriteRenderer != nullptr) spriteRenderer->alpha = 1.0f;
}

void NoteTouchEffect::OnAnimationHideComplete() {
  if (spriteRenderer != nullptr) spriteRenderer->alpha = 0.0f;
}
