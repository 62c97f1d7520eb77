// Which bars of the main menu a screen shows, and what the scene manager asks of the main menu.
#pragma once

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
};
