// The house full-screen ad: a card over everything whose close button appears after 3 s.
#pragma once

#include <functional>

#include "host/ads/Types.hpp"
#include "host/core/Component.hpp"
#include "host/ui/Event.hpp"

namespace host {

class Button;
class Label;
class UISprite;

class InterstitialCard : public Component {
 public:
  static constexpr float kCloseAfter = 3.0f;

  UISprite* header = nullptr;
  Label* titleLabel = nullptr;
  Label* textLabel = nullptr;
  Label* waitLabel = nullptr;  // "Close in 3" until the button shows
  Button* actionButton = nullptr;
  Label* actionLabel = nullptr;
  Button* closeButton = nullptr;
  HouseAdCard card;
  Event<> onClosed;

  // Told when this view goes (its owner then forgets it).
  std::function<void()> onGone;
  void OnDestroy() override;
  void OnDisable() override;

  static InterstitialCard* Create(int order);
  void Show(const HouseAdCard& shown);
  // Closes and tells onClosed; ignored until the close button is shown.
  void Close();
  bool showing() const;
  float shownFor() const { return shownFor_; }

  void Update() override;

 private:
  void ShowWait();
  // Closes now (the action button: the player followed the ad).
  void Finish();
  float shownFor_ = 0.0f;
  int shownWait_ = -1;
};

}  // namespace host
