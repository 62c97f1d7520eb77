// Rating pop-up slot.
#include "gameplay/PerfectEffect.hpp"

#include "gameplay/BoardLabel.hpp"
#include "host/core/Engine.hpp"

namespace {
const char* const kWords[] = {"", "Bad", "Good", "Perfect"};
}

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

void PerfectEffect::ShowAnimated(int index) {
  Use(index);
  ++animations;
  host::GameObject* node = &gameObject();
  node->SetActive(true);
  animator_.handle().Kill();
  node->localScale = {0.6f, 0.6f, 1.0f};
  host::Drawable* d = spriteImage;
  BoardLabel* text = caption;
  if (d != nullptr) d->alpha = 1.0f;
  if (text != nullptr) text->alpha = 1.0f;
  host::TweenManager& tw = host::Tweens();
  animator_ = tw.NewSequence();
  animator_.Append(tw.Scale(node, {1.0f, 1.0f, 1.0f}, 0.12f).SetEase(host::Ease::OutBack))
      .AppendInterval(0.25f)
      .Append(tw.FloatFromTo(1.0f, 0.0f, 0.2f,
                             [d, text](float a) {
                               if (d != nullptr) d->alpha = a;
                               if (text != nullptr) text->alpha = a;
                             }))
      .SetLink(node);
}
