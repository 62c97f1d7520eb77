// The tutorial's prompt over the game screen: a greeting, then "show me" and "no, thanks".
// Accepting hands over to the board (onShowMeStartGame); declining ends the tutorial for good and
// goes home. It also holds the board's spotlight (depthmaskControler).
#pragma once

#include <functional>
#include <string>

#include "host/core/Singleton.hpp"
#include "host/core/Tween.hpp"

class DepthMaskController;
namespace host {
class Button;
class Label;
class UISprite;
class Widget;
}  // namespace host

class TutorialScreenShot : public host::SingletonMono<TutorialScreenShot> {
 public:
  static inline const std::string triggerHideAll = "hideall";

  host::TweenHandle logoFadeInTween;
  DepthMaskController* depthmaskControler = nullptr;
  std::function<void()> onShowMeStartGame;
  host::Label* lblHello = nullptr;
  host::Label* lblcotans = nullptr;
  host::Widget* groupBtn = nullptr;
  float timetmp = 2.0f;
  host::Widget* logo = nullptr;
  host::Button* acceptButton = nullptr;
  host::Button* declineButton = nullptr;

  // Shows the overlay and plays the logo's fade-in, then the greeting.
  void Show();
  void Hide();
  bool IsShowing() const;
  // The logo is in: the greeting follows.
  void EffectOnBackGroundFinish();
  // The greeting fades in, then the question, then the buttons.
  void EffectHello();
  // Accept: the menu hides, the overlay goes and the board takes over.
  void CloseTutorial();
  // Decline: the tutorial is not offered again; home.
  void CancelTutorial();

  void Start() override;
  void OnDestroy() override;

  // Builds the overlay on the interface layer, hidden, with `spotlight` as its spotlight. It is
  // removed with `owner` (the board).
  static TutorialScreenShot* Build(host::GameObject& owner, DepthMaskController* spotlight);

 private:
  void FadeIn(host::Widget* widget, float seconds, std::function<void()> then);
  struct OverlayLink;
  host::GameObject* overlay_ = nullptr;
  OverlayLink* link_ = nullptr;
};
