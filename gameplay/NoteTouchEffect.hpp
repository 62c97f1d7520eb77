// The glow that follows a finger holding a long tile.
#pragma once

#include "gameplay/PlainTween.hpp"
#include "host/core/Component.hpp"
#include "host/core/Math.hpp"
#include "host/render/SpriteRenderer.hpp"

class NoteTouchEffect : public host::Component {
 public:
  host::SpriteRenderer* spriteRenderer = nullptr;
  bool showFlag = false;  // the animation's "show" flag

  void Start() override;
  void OnTouchDown(host::Vec2 position);
  void OnTouchUp();
  // A copy of this effect under the same parent with the same name, started at once.
  NoteTouchEffect* Instantiate();
  void OnAnimationShowStart();
  void OnAnimationHideComplete();
  // The hide fade (0.15 s), stepped here so a hold ends without allocating.
  void Update() override;

 private:
  PlainTween hide_;
};
