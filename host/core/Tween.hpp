// Tweens: values, positions and scales moved over time with easing; sequences with callbacks.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "host/core/Math.hpp"

namespace host {

class GameObject;
class TweenManager;

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  OutBack
};
// Maps progress 0..1 through an easing curve.
float Evaluate(Ease ease, float t);

class TweenBase;

// A weak handle: every call is safe after the tween ended or was killed (it does nothing then).
class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(std::weak_ptr<TweenBase> tween) : tween_(std::move(tween)) {}

  TweenHandle& SetEase(Ease ease);
  TweenHandle& SetDelay(float seconds);
  // Unscaled: advance with real time instead of game time.
  TweenHandle& SetUpdate(bool unscaled);
  TweenHandle& OnComplete(std::function<void()> callback);
  TweenHandle& OnUpdate(std::function<void()> callback);
  // Killed when this object is destroyed.
  TweenHandle& SetLink(GameObject* object);
  // -1 loops forever; each loop restarts from the start value.
  TweenHandle& SetLoops(int loops);

  // Stops it; with complete, jumps to the end first (and calls OnComplete).
  void Kill(bool complete = false);
  // Jumps to the end value and calls OnComplete.
  void Complete();
  bool IsActive() const;
  float Duration() const;
  std::shared_ptr<TweenBase> Lock() const { return tween_.lock(); }

 private:
  std::weak_ptr<TweenBase> tween_;
};

class TweenBase {
 public:
  virtual ~TweenBase() = default;
  float duration = 0.0f;
  float delay = 0.0f;
  float elapsed = 0.0f;  // since the end of the delay
  float delayElapsed = 0.0f;
  Ease ease = Ease::OutQuad;
  bool unscaled = false;
  bool started = false;
  bool killed = false;
  bool finished = false;
  bool inSequence = false;
  int loops = 1;
  int loopsDone = 0;
  GameObject* link = nullptr;
  std::function<void()> onComplete;
  std::function<void()> onUpdate;

  // Applies the eased state at `position` seconds into the tween (0..duration).
  virtual void Goto(float position);
  // Captures start values; called once when the delay is over.
  virtual void OnStart() {}
  // Advances by dt; returns true when it ended this step.
  bool Advance(float dt);
  void FinishNow();

 protected:
  virtual void Apply(float easedT) = 0;
};

// A timeline of tweens, intervals and callbacks.
class Sequence {
 public:
  Sequence() = default;
  explicit Sequence(std::shared_ptr<class SequenceTween> impl) : impl_(std::move(impl)) {}
  Sequence& Append(TweenHandle tween);
  Sequence& Join(TweenHandle tween);  // starts with the previous appended tween
  Sequence& Insert(float at, TweenHandle tween);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& InsertCallback(float at, std::function<void()> callback);
  Sequence& OnComplete(std::function<void()> callback);
  Sequence& SetUpdate(bool unscaled);
  Sequence& SetLink(GameObject* object);
  TweenHandle handle() const;

 private:
  std::shared_ptr<class SequenceTween> impl_;
};

// Owns and advances every tween; the frame loop calls Update once per frame.
class TweenManager {
 public:
  TweenManager() = default;

  TweenHandle Float(std::function<float()> getter, std::function<void(float)> setter, float to,
                    float duration);
  TweenHandle FloatFromTo(float from, float to, float duration, std::function<void(float)> setter);
  TweenHandle Move(GameObject* object, Vec3 worldTarget, float duration);
  TweenHandle LocalMove(GameObject* object, Vec3 localTarget, float duration);
  TweenHandle Scale(GameObject* object, Vec3 target, float duration);
  // Alpha of anything that exposes it through a getter and a setter.
  TweenHandle Alpha(std::function<float()> getter, std::function<void(float)> setter, float to,
                    float duration);
  TweenHandle Colour(std::function<Color()> getter, std::function<void(Color)> setter, Color to,
                     float duration);
  // A wait that only calls back.
  TweenHandle DelayedCall(float seconds, std::function<void()> callback);
  Sequence NewSequence();

  // Kills every tween linked to this object.
  void KillLinked(const GameObject* object, bool complete = false);
  void KillAll(bool complete = false);
  void Update(float scaledDelta, float unscaledDelta);
  std::size_t ActiveCount() const;

  TweenHandle Add(std::shared_ptr<TweenBase> tween);

 private:
  std::vector<std::shared_ptr<TweenBase>> tweens_;
  std::vector<std::shared_ptr<TweenBase>> added_;
  bool updating_ = false;
};

}  // namespace host
