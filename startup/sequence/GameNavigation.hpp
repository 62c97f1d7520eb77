// The real navigation provider: start-up's font rule for a language chosen later, and the main
// menu's bar animation by trigger name.
#pragma once

#include <string>

#include "menus/Providers.hpp"

class GameNavigation : public NavigationProvider {
 public:
  // False before start-up's settings exist (the chooser then applies its own rule).
  bool SetupGameFont(const std::string& language) override;
  bool MainMenuAnimationTrigger(const std::string& trigger) override;

 private:
  bool toldNoMenu_ = false;
};
