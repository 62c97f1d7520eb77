// A button that opens one pop-up (the avatar leaderboard opens as a screen).
#pragma once

#include "host/core/Component.hpp"
#include "menus/Scenes.hpp"

class PopupButton : public host::Component {
 public:
  Scenes popupScene = Scenes::SSEmpty;

  // Ignored while the multiplayer screen is current.
  void OpenSpecifiedPopup();
  // Taps on a button of the same object open the pop-up.
  void Awake() override;
};
