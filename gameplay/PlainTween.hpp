// A value eased from one number to another, stepped by its owner's Update: the board's
// per-press animations (rating pop-up, score pulse, long-tile glow and fade) use these instead
// of engine tweens, which are made on the heap for every start.
#pragma once

#include "host/core/Tween.hpp"

struct PlainTween {
  float from = 0.0f;
  float to = 0.0f;
  float duration = 0.0f;
  float elapsed = 0.0f;
  host::Ease ease = host::Ease::OutQuad;
  bool loop = false;  // restarts from `from` at every end
  bool active = false;

  void Start(float start, float target, float seconds, host::Ease curve = host::Ease::OutQuad,
             bool repeat = false) {
    from = start;
    to = target;
    duration = seconds;
    elapsed = 0.0f;
    ease = curve;
    loop = repeat;
    active = true;
  }
  void Stop() { active = false; }

  // Advances by dt and returns the value; `finished` is set on the step that reaches the end
  // (never for a looping one).
  float Step(float dt, bool* finished = nullptr) {
    if (finished != nullptr) *finished = false;
    if (!active) return to;
    elapsed += dt;
    if (duration <= 0.0f) {
      active = loop;
      if (finished != nullptr) *finished = !loop;
      return to;
    }
    if (elapsed >= duration) {
      if (loop) {
        while (elapsed >= duration) elapsed -= duration;
      } else {
        active = false;
        if (finished != nullptr) *finished = true;
        return to;
      }
    }
    return from + (to - from) * host::Evaluate(ease, elapsed / duration);
  }
};
