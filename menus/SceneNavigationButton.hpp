// A tab button of the main menu: opens its screen, and pulses while its tab is selected.
#pragma once

#include <functional>

#include "host/core/Component.hpp"
#include "menus/Scenes.hpp"

namespace host {
class Toggle;
}

class SceneNavigationButton : public host::Component {
 public:
  Scenes navigateTo = Scenes::HomeUI;
  host::Toggle* toggleMenu = nullptr;
  // Plays the click effect (an animation of the tab); may be none.
  std::function<void()> effectClickMenu;
  float timeShowEffect = 10.0f;
  float timeStart = 0.0f;

  // Ignored on the result screen and during a song.
  void OnClick();
  void NavigateToSpecifiedScene();

  // Taps on a button of the same object click it.
  void Awake() override;
  void Update() override;
};
