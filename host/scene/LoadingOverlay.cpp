// Loading shield timing and drawing.
#include "host/scene/LoadingOverlay.hpp"

#include <cmath>

#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/render/DrawContext.hpp"
#include "host/render/Shape.hpp"

namespace host {

// Keeps a counted loading layer whose timing hangs on elapsed_, a clock that restarts with the
// first showing and runs on unscaled time. Show and Hide move the count and switch the object on
// and off. Update advances the clock and ends all showings at the time-out, and Draw derives the
// fade and the spinner from it.
void LoadingOverlay::Awake() {}

void LoadingOverlay::Show(float alpha, float timeout, std::function<void()> onTimeout,
                          float delay) {
  if (count_ == 0) {
    elapsed_ = 0.0f;
    delay_ = delay;
  } else if (delay < delay_ - elapsed_) {
    // With delay_ 1.0 and elapsed_ 0.4, a new delay of 0.2 is less than the 0.6 left, so delay_
    // becomes 0.6.
    delay_ = elapsed_ + delay;  // a sooner showing wins
  }
  ++count_;
  targetAlpha_ = alpha;
  timeout_ = timeout > 0.0f ? elapsed_ + timeout : 0.0f;
  onTimeout_ = std::move(onTimeout);
  gameObject().SetActive(true);
}

void LoadingOverlay::Hide() {
  if (count_ == 0) return;
  if (--count_ == 0) {
    onTimeout_ = nullptr;
    gameObject().SetActive(false);
  }
}

void LoadingOverlay::Update() {
  if (count_ == 0) return;
  elapsed_ += Time::unscaledDeltaTime();
  if (timeout_ > 0.0f && elapsed_ >= timeout_) {
    // The state is reset before the call, so the callback can start a new showing.
    auto callback = std::move(onTimeout_);
    onTimeout_ = nullptr;
    count_ = 0;
    gameObject().SetActive(false);
    if (callback) callback();
  }
}

void LoadingOverlay::Draw(DrawContext& ctx) {
  if (!visible()) return;
  const float fade = std::fmin(1.0f, (elapsed_ - delay_) / 0.15f);
  ShapeStyle solid;
  DrawShape(ctx, solid, {0, 0, 0, targetAlpha_ * fade}, worldRect());
  // Spinner: eight dots around a ring, the bright one going round.
  const WorldRect r = worldRect();
  const float cx = (r.xMin + r.xMax) * 0.5f;
  const float cy = (r.yMin + r.yMax) * 0.5f;
  const int lead = static_cast<int>(elapsed_ * 10.0f) % 8;
  ShapeStyle dot;
  dot.kind = ShapeKind::Rounded;
  dot.cornerRadius = 6.0f;
  for (int i = 0; i < 8; ++i) {
    const float a = static_cast<float>(i) * 3.14159265f / 4.0f;
    const float x = cx + std::cos(a) * 28.0f;
    const float y = cy + std::sin(a) * 28.0f;
    // Adding 8 keeps the remainder from going negative: lead 2 and i 5 give age 5, so bright is
    // 0.375.
    const int age = (lead - i + 8) % 8;
    const float bright = 1.0f - static_cast<float>(age) / 8.0f;
    DrawShape(ctx, dot, {1, 1, 1, fade * (0.25f + 0.75f * bright)}, {x - 6, y - 6, x + 6, y + 6});
  }
}

}  // namespace host
