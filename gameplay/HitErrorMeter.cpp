// The hit-error meter under the perfect line.
#include "gameplay/HitErrorMeter.hpp"

#include <algorithm>

#include "gameplay/PressTiming.hpp"
#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Settings.hpp"
#include "host/core/World.hpp"
#include "host/render/SpriteRenderer.hpp"

namespace {

// Draws recent presses as fading ticks around a middle mark. Attach builds the bar, the mark and a
// fixed set of hidden ticks. Update copies new presses from PressTiming into those ticks as a
// ring, then ages them, so no objects are made during play.
constexpr host::Color kBar{1.0f, 1.0f, 1.0f, 0.22f};
constexpr host::Color kMiddle{1.0f, 1.0f, 1.0f, 0.85f};
constexpr int kOrder = 45;

host::Color TickColour(int rating) {
  switch (rating) {
    case 3:
      return {1.0f, 0.86f, 0.30f, 1.0f};  // perfect
    case 2:
      return {0.45f, 0.95f, 0.55f, 1.0f};  // good
    default:
      return {1.0f, 0.42f, 0.42f, 1.0f};  // bad
  }
}

host::SpriteRenderer* Piece(host::GameObject* parent, const char* name, host::Vec2 size,
                            host::Color colour, int order) {
  host::GameObject* obj = parent->world().CreateObject(name, parent);
  auto* s = obj->AddComponent<host::SpriteRenderer>();
  s->size = size;
  s->color = colour;
  s->sortingOrder = order;
  return s;
}

}  // namespace

bool HitErrorMeter::Enabled() {
  return host::Settings::GetInt(kSettingKey, 1) != 0;
}

void HitErrorMeter::SetEnabled(bool on) {
  host::Settings::SetInt(kSettingKey, on ? 1 : 0);
  host::Settings::Save();
}

// Clamps before scaling, so a tick stays on the bar: -75 ms gives -0.5 and x = -150, while 400 ms
// is held at 1 and x = 300.
float HitErrorMeter::TickX(float offsetMs) {
  return std::clamp(offsetMs / kRangeMs, -1.0f, 1.0f) * kHalfWidth;
}

HitErrorMeter* HitErrorMeter::Attach(host::GameObject* parent, float below) {
  host::GameObject* root = parent->world().CreateObject("HitErrorMeter", parent);
  root->localPosition = {0.0f, -below, 0.0f};
  auto* meter = root->AddComponent<HitErrorMeter>();
  meter->bar = Piece(root, "bar", {2.0f * kHalfWidth, 10.0f}, kBar, kOrder);
  meter->middle = Piece(root, "middle", {6.0f, 44.0f}, kMiddle, kOrder + 1);
  for (std::size_t i = 0; i < kTicks; ++i) {
    meter->ticks[i] = Piece(root, "tick", {10.0f, 40.0f}, TickColour(3), kOrder + 2);
    meter->ticks[i]->gameObject().SetActive(false);
  }
  return meter;
}

void HitErrorMeter::Start() {
  gameObject().SetActive(Enabled());
  // Presses recorded before the meter starts count as seen and get no ticks.
  seen_ = PressTiming::Current().Recorded();
}

void HitErrorMeter::Update() {
  const PressTiming& timing = PressTiming::Current();
  // A new run resets the record: start counting from it.
  if (timing.Recorded() < seen_) seen_ = 0;
  // Takes what was recorded since the last frame, limited to the number of ticks and to what the
  // record still holds: 30 new presses fill 24 ticks.
  const std::uint64_t fresh = timing.Recorded() - seen_;
  const std::size_t take = static_cast<std::size_t>(
      std::min<std::uint64_t>(fresh, std::min<std::uint64_t>(kTicks, timing.Count())));
  // Oldest first, so the ring overwrites ticks in the order the presses came.
  for (std::size_t k = take; k > 0; --k) {
    const PressTiming::Press& press = timing.At(timing.Count() - k);
    host::SpriteRenderer* tick = ticks[next_];
    tick->gameObject().localPosition = {TickX(press.offsetMs), 0.0f, 0.0f};
    tick->color = TickColour(press.rating);
    tick->gameObject().SetActive(true);
    age_[next_] = 0.0f;
    next_ = (next_ + 1) % kTicks;
  }
  seen_ = timing.Recorded();

  // Unscaled time, so ticks fade at the same rate whatever the game's time scale.
  const float dt = host::Engine::Get().clock().unscaledDeltaTime();
  for (std::size_t i = 0; i < kTicks; ++i) {
    host::SpriteRenderer* tick = ticks[i];
    if (!tick->gameObject().activeSelf()) continue;
    age_[i] += dt;
    // Below zero during the hold, then 0 to 1: at age 2.25 s it is 0.5, so alpha is 0.5, and at 3
    // s the tick is hidden.
    const float fade = (age_[i] - kHoldSeconds) / kFadeSeconds;
    if (fade >= 1.0f) {
      tick->gameObject().SetActive(false);
      continue;
    }
    tick->color.a = fade <= 0.0f ? 1.0f : 1.0f - fade;
  }
}

int HitErrorMeter::VisibleTicks() const {
  int n = 0;
  for (const host::SpriteRenderer* tick : ticks) n += tick->gameObject().activeSelf() ? 1 : 0;
  return n;
}
