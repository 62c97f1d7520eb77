// Tween playback: easing curves, value tweens, sequences and the manager that advances them.
#include "host/core/Tween.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/core/GameObject.hpp"

namespace host {

// Moves values along easing curves over time. TweenManager::Update passes each tween a time step
// through Advance, which uses up the delay, captures the start value once and counts loops; Goto
// then turns the position into eased progress for Apply, which writes the target. A sequence is
// itself a tween, but its Goto places its steps directly, so the manager skips tweens marked
// inSequence. Ending or killing a tween only sets a flag, and Update removes flagged tweens after
// its loop.
float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float pi = std::numbers::pi_v<float>;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2.0f - t);
    case Ease::InOutQuad:
      // Both halves meet at t = 0.5, where each formula gives 0.5, so the motion has no jump.
      return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      const float u = t - 1.0f;
      return u * u * u + 1.0f;
    }
    case Ease::InOutCubic:
      return t < 0.5f ? 4.0f * t * t * t : 1.0f + 4.0f * (t - 1.0f) * (t - 1.0f) * (t - 1.0f);
    case Ease::InSine:
      return 1.0f - std::cos(t * pi / 2.0f);
    case Ease::OutSine:
      return std::sin(t * pi / 2.0f);
    case Ease::InOutSine:
      return -(std::cos(pi * t) - 1.0f) / 2.0f;
    case Ease::OutBack: {
      constexpr float c1 = 1.70158f;
      constexpr float c3 = c1 + 1.0f;
      const float u = t - 1.0f;
      // The curve passes its target before settling: t = 0.5 gives about 1.088, while t = 1 makes
      // u zero and gives exactly 1.
      return 1.0f + c3 * u * u * u + c1 * u * u;
    }
  }
  return t;
}

// ---- TweenBase

void TweenBase::Goto(float position) {
  // A tween without length counts as complete, which also avoids dividing by zero.
  const float t = duration <= 0.0f ? 1.0f : position / duration;
  Apply(Evaluate(ease, t));
  if (onUpdate) onUpdate();
}

bool TweenBase::Advance(float dt) {
  if (killed || finished) return false;
  if (delayElapsed < delay) {
    delayElapsed += dt;
    if (delayElapsed < delay) return false;
    // Time left over from the delay goes to the tween itself: with a delay of 0.5, 0.4 already
    // waited and a step of 0.2, the tween advances by 0.1.
    dt = delayElapsed - delay;
  }
  if (!started) {
    started = true;
    // Runs after the delay, so a start value read here is the one current when motion begins, not
    // when the tween was created.
    OnStart();
  }
  elapsed += dt;
  // One long step may end several loops: with duration 1, three loops and elapsed 2.5, two loops
  // are counted and 0.5 remains for the third.
  while (elapsed >= duration) {
    ++loopsDone;
    // A negative loop count never meets this test, so the tween repeats until it is killed or
    // completed.
    if (loops >= 0 && loopsDone >= loops) {
      Goto(duration);
      // Set before the callback, so a Complete or Kill made inside it cannot call onComplete a
      // second time.
      finished = true;
      if (onComplete) {
        auto callback = onComplete;  // the callback may kill or replace this tween
        callback();
      }
      return true;
    }
    elapsed = duration > 0.0f ? elapsed - duration : 0.0f;
    // Without length, elapsed stays at or above duration, and an endless tween would never leave
    // this loop; the break limits it to one loop per step.
    if (duration <= 0.0f) break;
  }
  Goto(elapsed);
  return false;
}

// Ends the tween at once, skipping any remaining delay and loops. A killed or finished tween is
// left alone, so onComplete is not repeated.
void TweenBase::FinishNow() {
  if (killed || finished) return;
  // A tween completed before its first step still gets OnStart, which keeps the order of OnStart
  // before Goto.
  if (!started) {
    started = true;
    OnStart();
  }
  Goto(duration);
  finished = true;
  if (onComplete) {
    // Called through a copy, because the callback may assign a new onComplete to this tween while
    // it runs.
    auto callback = onComplete;
    callback();
  }
}

namespace {

class ValueTween final : public TweenBase {
 public:
  ValueTween(std::function<float()> getter, std::function<void(float)> setter, float to)
      : getter_(std::move(getter)), setter_(std::move(setter)), to_(to) {}
  ValueTween(float from, float to, std::function<void(float)> setter)
      : setter_(std::move(setter)), from_(from), to_(to) {}
  void OnStart() override {
    // Without a getter, the start value given to the constructor stays in place.
    if (getter_) from_ = getter_();
  }

 protected:
  void Apply(float t) override { setter_(Lerp(from_, to_, t)); }

 private:
  std::function<float()> getter_;
  std::function<void(float)> setter_;
  float from_ = 0.0f;
  float to_;
};

// Blends a colour from whatever the getter returns at the start. There is no fixed start value as
// in ValueTween, so the getter must not be empty.
class ColourTween final : public TweenBase {
 public:
  ColourTween(std::function<Color()> getter, std::function<void(Color)> setter, Color to)
      : getter_(std::move(getter)), setter_(std::move(setter)), to_(to) {}
  void OnStart() override { from_ = getter_(); }

 protected:
  void Apply(float t) override { setter_(Lerp(from_, to_, t)); }

 private:
  std::function<Color()> getter_;
  std::function<void(Color)> setter_;
  Color from_{};
  Color to_;
};

enum class VectorTarget { World, Local, Scale };

class VectorTween final : public TweenBase {
 public:
  VectorTween(GameObject* object, Vec3 to, VectorTarget target)
      : object_(object), to_(to), target_(target) {
    // Linked to its own target from the start, so KillLinked can match it without a SetLink call.
    // The object is held by raw pointer and must be alive whenever OnStart or Apply runs.
    link = object;
  }
  void OnStart() override {
    switch (target_) {
      case VectorTarget::World:
        from_ = object_->position();
        break;
      case VectorTarget::Local:
        from_ = object_->localPosition;
        break;
      case VectorTarget::Scale:
        from_ = object_->localScale;
        break;
    }
  }

 protected:
  void Apply(float t) override {
    const Vec3 v = Lerp(from_, to_, t);
    switch (target_) {
      case VectorTarget::World:
        object_->SetPosition(v);
        break;
      case VectorTarget::Local:
        object_->localPosition = v;
        break;
      case VectorTarget::Scale:
        object_->localScale = v;
        break;
    }
  }

 private:
  GameObject* object_;
  Vec3 from_{};
  Vec3 to_;
  VectorTarget target_;
};

// A pure timer: Advance does the counting and onComplete carries the effect, so there is no value
// to write.
class CallbackTween final : public TweenBase {
 protected:
  void Apply(float) override {}
};

}  // namespace

// ---- Sequence

class SequenceTween final : public TweenBase {
 public:
  // One step, placed in seconds from the start of the sequence. Only bare callbacks use fired;
  // tweens carry their own started and finished flags.
  struct Entry {
    float at = 0.0f;
    std::shared_ptr<TweenBase> tween;  // null for a bare callback
    std::function<void()> callback;
    bool fired = false;
  };

  void Add(float at, std::shared_ptr<TweenBase> tween) {
    // From here the manager neither advances this tween nor keeps it in its list; the shared
    // pointer in the entry keeps it alive.
    tween->inSequence = true;
    const float end = at + tween->delay + tween->duration;
    // The sequence grows only when the step ends later: at length 2, a 3 second step at 0 makes it
    // 3, and a 1 second step at 0 changes nothing. Delay and duration are read now, so they must
    // be set before adding; loops are not counted.
    duration = std::max(duration, end);
    lastStart = at;
    entries.push_back({at, std::move(tween), {}, false});
  }
  void AddCallback(float at, std::function<void()> callback) {
    // lastStart is left alone, so a Join after a callback still lines up with the tween before it.
    duration = std::max(duration, at);
    entries.push_back({at, nullptr, std::move(callback), false});
  }

  // Places each step by the sequence's position. Evaluate is not called here, so an ease set on
  // the sequence has no effect and each tween step uses its own.
  void Goto(float position) override {
    // At the end every step lands on its end value, whatever the rounding of the offsets.
    const bool atEnd = position >= duration;
    for (Entry& e : entries) {
      // Callbacks skip this branch but still fire below, since adding them made duration at least
      // as large as their offset.
      if (atEnd && e.tween && !e.tween->killed && !e.tween->finished) {
        e.tween->FinishNow();
        continue;
      }
      if (position < e.at) continue;
      if (e.tween) {
        TweenBase& t = *e.tween;
        if (t.killed || t.finished) continue;
        const float local = position - e.at;
        // The step's delay is measured from the sequence's position, not through Advance. A step
        // at 1 with delay 0.5 is 0.5 seconds into its motion when the sequence is at 2.
        if (local < t.delay) continue;
        if (!t.started) {
          t.started = true;
          // Start values are captured as the step begins, so an appended tween picks up where an
          // earlier one on the same target has just landed.
          t.OnStart();
        }
        const float inTween = local - t.delay;
        if (inTween >= t.duration) {
          // FinishNow rather than Goto, so the step is marked finished and its own onComplete
          // runs.
          t.FinishNow();
        } else {
          t.elapsed = inTween;
          t.Goto(inTween);
        }
      } else if (!e.fired) {
        // Marked first, so the callback is not called again on later updates.
        e.fired = true;
        if (e.callback) e.callback();
      }
    }
    if (onUpdate) onUpdate();
  }

  float lastStart = 0.0f;
  std::vector<Entry> entries;

 protected:
  void Apply(float) override {}
};

Sequence& Sequence::Append(TweenHandle tween) {
  // The step starts at the current end: a 1 second tween and then a 2 second one run at 0 and 1,
  // for a total of 3. An expired handle or an empty sequence changes nothing.
  if (auto t = tween.Lock(); t && impl_) impl_->Add(impl_->duration, t);
  return *this;
}

Sequence& Sequence::Join(TweenHandle tween) {
  // After steps starting at 0 and 1, a joined tween also starts at 1.
  if (auto t = tween.Lock(); t && impl_) impl_->Add(impl_->lastStart, t);
  return *this;
}

Sequence& Sequence::Insert(float at, TweenHandle tween) {
  if (auto t = tween.Lock(); t && impl_) {
    // Add overwrites lastStart; restoring it keeps a later Join tied to the last appended or
    // joined tween, not to the inserted one.
    const float keep = impl_->lastStart;
    impl_->Add(at, t);
    impl_->lastStart = keep;
  }
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  // A pause needs no entry: moving the end is enough to make the next Append start later. Negative
  // values are treated as zero.
  if (impl_) impl_->duration += std::max(0.0f, seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  if (impl_) impl_->AddCallback(impl_->duration, std::move(callback));
  return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> callback) {
  if (impl_) impl_->AddCallback(at, std::move(callback));
  return *this;
}

Sequence& Sequence::OnComplete(std::function<void()> callback) {
  if (impl_) impl_->onComplete = std::move(callback);
  return *this;
}

Sequence& Sequence::SetUpdate(bool unscaled) {
  if (impl_) impl_->unscaled = unscaled;
  return *this;
}

Sequence& Sequence::SetLink(GameObject* object) {
  if (impl_) impl_->link = object;
  return *this;
}

TweenHandle Sequence::handle() const {
  return TweenHandle(impl_);
}

// ---- TweenHandle

TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (auto t = tween_.lock()) t->ease = ease;
  return *this;
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
  if (auto t = tween_.lock()) t->delay = std::max(0.0f, seconds);
  return *this;
}
TweenHandle& TweenHandle::SetUpdate(bool unscaled) {
  if (auto t = tween_.lock()) t->unscaled = unscaled;
  return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
  if (auto t = tween_.lock()) t->onComplete = std::move(callback);
  return *this;
}
TweenHandle& TweenHandle::OnUpdate(std::function<void()> callback) {
  if (auto t = tween_.lock()) t->onUpdate = std::move(callback);
  return *this;
}
TweenHandle& TweenHandle::SetLink(GameObject* object) {
  if (auto t = tween_.lock()) t->link = object;
  return *this;
}
TweenHandle& TweenHandle::SetLoops(int loops) {
  // Zero is taken as a single pass; negative values repeat without end.
  if (auto t = tween_.lock()) t->loops = loops == 0 ? 1 : loops;
  return *this;
}
void TweenHandle::Kill(bool complete) {
  if (auto t = tween_.lock()) {
    // Must come before the flag, because FinishNow returns at once for a killed tween.
    if (complete) t->FinishNow();
    t->killed = true;
  }
}
void TweenHandle::Complete() {
  if (auto t = tween_.lock()) t->FinishNow();
}
bool TweenHandle::IsActive() const {
  auto t = tween_.lock();
  return t && !t->killed && !t->finished;
}
float TweenHandle::Duration() const {
  auto t = tween_.lock();
  return t ? t->duration : 0.0f;
}

// ---- TweenManager

TweenHandle TweenManager::Add(std::shared_ptr<TweenBase> tween) {
  // Taken before the pointer is moved away. A tween created by a callback during Update goes to
  // the added_ list, so its first step comes with the next Update.
  TweenHandle handle(tween);
  (updating_ ? added_ : tweens_).push_back(std::move(tween));
  return handle;
}

TweenHandle TweenManager::Float(std::function<float()> getter, std::function<void(float)> setter,
                                float to, float duration) {
  auto t = std::make_shared<ValueTween>(std::move(getter), std::move(setter), to);
  t->duration = duration;
  return Add(std::move(t));
}

TweenHandle TweenManager::FloatFromTo(float from, float to, float duration,
                                      std::function<void(float)> setter) {
  auto t = std::make_shared<ValueTween>(from, to, std::move(setter));
  t->duration = duration;
  return Add(std::move(t));
}

TweenHandle TweenManager::Move(GameObject* object, Vec3 worldTarget, float duration) {
  auto t = std::make_shared<VectorTween>(object, worldTarget, VectorTarget::World);
  t->duration = duration;
  return Add(std::move(t));
}

TweenHandle TweenManager::LocalMove(GameObject* object, Vec3 localTarget, float duration) {
  auto t = std::make_shared<VectorTween>(object, localTarget, VectorTarget::Local);
  t->duration = duration;
  return Add(std::move(t));
}

TweenHandle TweenManager::Scale(GameObject* object, Vec3 target, float duration) {
  auto t = std::make_shared<VectorTween>(object, target, VectorTarget::Scale);
  t->duration = duration;
  return Add(std::move(t));
}

TweenHandle TweenManager::Alpha(std::function<float()> getter, std::function<void(float)> setter,
                                float to, float duration) {
  return Float(std::move(getter), std::move(setter), to, duration);
}

TweenHandle TweenManager::Colour(std::function<Color()> getter, std::function<void(Color)> setter,
                                 Color to, float duration) {
  auto t = std::make_shared<ColourTween>(std::move(getter), std::move(setter), to);
  t->duration = duration;
  return Add(std::move(t));
}

TweenHandle TweenManager::DelayedCall(float seconds, std::function<void()> callback) {
  auto t = std::make_shared<CallbackTween>();
  // Zero or less still waits for an Update; the callback never runs inside this call.
  t->duration = std::max(0.0f, seconds);
  // The callback occupies onComplete, so calling OnComplete on the returned handle replaces it.
  t->onComplete = std::move(callback);
  t->ease = Ease::Linear;
  return Add(std::move(t));
}

Sequence TweenManager::NewSequence() {
  auto s = std::make_shared<SequenceTween>();
  s->ease = Ease::Linear;
  // The manager and the returned Sequence share ownership. While empty it has no length and would
  // finish at the next advance, so steps should be added before then.
  Add(s);
  return Sequence(std::move(s));
}

void TweenManager::KillLinked(const GameObject* object, bool complete) {
  auto killIn = [&](std::vector<std::shared_ptr<TweenBase>>& list) {
    for (auto& t : list) {
      if (t->link != object || t->killed) continue;
      if (complete) t->FinishNow();
      t->killed = true;
      // The object may be about to be freed, so its address is not kept.
      t->link = nullptr;
    }
  };
  killIn(tweens_);
  killIn(added_);
}

void TweenManager::KillAll(bool complete) {
  for (auto& t : tweens_) {
    if (complete) t->FinishNow();
    t->killed = true;
  }
  for (auto& t : added_) t->killed = true;
}

void TweenManager::Update(float scaledDelta, float unscaledDelta) {
  updating_ = true;
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    TweenBase& t = *tweens_[i];
    // Flags are checked at each turn, since a callback earlier in this loop may have killed a
    // later tween.
    if (t.killed || t.finished || t.inSequence) continue;
    t.Advance(t.unscaled ? unscaledDelta : scaledDelta);
  }
  updating_ = false;
  // Removal waits until the loop is over, so indexes stay valid while callbacks run. Steps of a
  // sequence leave the list here too.
  tweens_.erase(
      std::remove_if(tweens_.begin(), tweens_.end(),
                     [](const auto& t) { return t->killed || t->finished || t->inSequence; }),
      tweens_.end());
  for (auto& t : added_) tweens_.push_back(std::move(t));
  added_.clear();
}

std::size_t TweenManager::ActiveCount() const {
  return static_cast<std::size_t>(std::count_if(
             tweens_.begin(), tweens_.end(),
             [](const auto& t) { return !t->killed && !t->finished && !t->inSequence; })) +
         added_.size();
}

}  // namespace host
