// The house banner: a strip along the bottom of the screen advertising one card.
#pragma once

#include <functional>

#include "host/ads/Types.hpp"
#include "host/core/Component.hpp"

namespace host {

class Button;
class GameObject;
class Label;
class UISprite;

class BannerView : public Component {
 public:
  static constexpr float kHeight = 84.0f;

  UISprite* strip = nullptr;
  Label* titleLabel = nullptr;
  Label* textLabel = nullptr;
  Button* button = nullptr;
  HouseAdCard card;

  // A banner on its own layer at canvas order `order`.
  // Told when this view goes (its owner then forgets it).
  std::function<void()> onGone;
  void OnDestroy() override {
    if (onGone) onGone();
  }

  static BannerView* Create(int order);
  void Show(const HouseAdCard& shown);
  void SetVisible(bool visible);
  // Raises the strip by `units` above the bottom edge (a bar of the screen's own lies there).
  void SetLift(float units);
  float lift() const { return lift_; }
  bool visible() const;

 private:
  float lift_ = 0.0f;
};

}  // namespace host
