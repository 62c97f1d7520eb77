// The splash screen: logo, loading animation, message and retry button, over which the
// start-up runs; it fades the logo out and opens the home screen (or onboarding) at the end.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "host/core/Tween.hpp"
#include "host/scene/SceneController.hpp"
#include "host/ui/Event.hpp"
#include "menus/Scenes.hpp"

namespace host {
class Button;
class GameObject;
class Label;
class Widget;
}  // namespace host

class GameInitializer;

class SplashScreenController : public host::SceneController {
 public:
  static constexpr std::string_view kSessionTimeKey = "sessionTime";

  // Builds the screen and its GameInitializer under `root`.
  static host::SceneController* Build(host::GameObject& root);
  // Registers the "SplashScreen" screen with the scene stack (once).
  static void Register();

  host::Widget* logo = nullptr;
  host::TweenHandle logoFadeOutTween;  // the logo's fade, played backwards to leave
  host::Label* lbMessage = nullptr;
  host::Button* retryButton = nullptr;
  host::GameObject* loadingAnimation = nullptr;
  GameInitializer* initializer = nullptr;
  float durationFadeIn = 0.5f;
  float durationFadeOut = 0.25f;
  // Local time now in ticks of 100 ns since 0001-01-01 (tests set their own).
  std::function<std::int64_t()> clock;
  // Fired once with the scene the start-up opened at its end.
  host::Event<Scenes> onEntered;
  // Real seconds from EnterGame to SplashScreenFinished (the logo's fade), for the timing report.
  double fadeSeconds = 0.0;
  bool entered = false;
  Scenes enteredScene = Scenes::END;

  void Initialize();
  void ShowLoading();
  void ShowMessage(std::string_view text);
  void HideMessage();
  void ShowRetryButton();
  void HideRetryButton();
  void EnterGame();
  void SplashScreenFinished();
  void CheckSession();
  // A tutorial run of the first catalogue song (not used by the start-up itself).
  void ShowTutorial();

  bool messageShown() const;
  bool retryShown() const;
  bool loadingShown() const;

 private:
  host::TweenHandle messageFade_;
  host::TweenHandle retryFade_;
};
