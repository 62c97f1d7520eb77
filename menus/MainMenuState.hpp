// Which bars of the main menu a screen shows, and what the scene manager asks of the main menu.
#pragma once

#include <string>

enum class MainMenuState : int {
  HideAll = 0,
  ShowTopBar = 1,
  ShowBottomBar = 2,
  ShowAll = 3,
  None = 4
};

// The main-menu controller registers itself with the scene manager through this face.
class IMainMenu {
 public:
  virtual ~IMainMenu() = default;
  virtual void SetMenuState(MainMenuState state) = 0;
  virtual void SetSonglist(bool isSongList) = 0;
  // A trigger of the bars' animation by name; false for one the menu does not know.
  virtual bool AnimationTrigger(const std::string& trigger) = 0;
};
