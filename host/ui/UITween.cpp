// Widget tweens through the engine's tween manager.
#include "host/ui/UITween.hpp"

#include "host/core/Engine.hpp"
#include "host/ui/Widget.hpp"

namespace host::UITween {

// Tweens a target's alpha or colour through a getter and a setter, linking each tween to the
// target's object.
TweenHandle Alpha(Drawable* target, float to, float seconds) {
  auto handle = Tweens().Alpha([target] { return target->alpha; },
                               [target](float a) { target->alpha = a; }, to, seconds);
  // The lambdas keep a raw pointer, so the target must be alive whenever they run.
  handle.SetLink(&target->gameObject());
  return handle;
}

TweenHandle Colour(Widget* target, Color to, float seconds) {
  auto handle = Tweens().Colour([target] { return target->color; },
                                [target](Color c) { target->color = c; }, to, seconds);
  handle.SetLink(&target->gameObject());
  return handle;
}

}  // namespace host::UITween
