// The loading shield: a dimmed full-window layer with a spinner, counted showings, delay and
// time-out (driven by SceneStack).
#pragma once

#include <functional>

#include "host/ui/Widget.hpp"

namespace host {

class UISprite;

class LoadingOverlay : public Widget {
 public:
  LoadingOverlay() { raycastTarget = true; }
  void Show(float alpha, float timeout, std::function<void()> onTimeout, float delay);
  void Hide();
  int count() const { return count_; }
  // Dimmed and drawn (after its delay); touches are blocked from the first Show.
  bool visible() const { return count_ > 0 && elapsed_ >= delay_; }

  void Awake() override;
  void Update() override;
  void Draw(DrawContext& ctx) override;

 private:
  int count_ = 0;
  float targetAlpha_ = 0.5f;
  float delay_ = 0.0f;
  float timeout_ = 0.0f;
  float elapsed_ = 0.0f;
  std::function<void()> onTimeout_;
};

}  // namespace host
