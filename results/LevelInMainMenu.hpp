// The main menu's level widget: the level, a bar of the experience towards the next one, a
// level-up effect, and taps that open the leaderboard and the profile. The main menu places it.
#pragma once

#include <cstdint>

#include "host/core/Component.hpp"
#include "util/MessageBus.hpp"

namespace host {
class Button;
class GameObject;
class Label;
class ProgressBar;
class Widget;
}  // namespace host

class LevelInMainMenu : public host::Component {
 public:
  host::Label* levelLabel = nullptr;
  host::ProgressBar* levelBar = nullptr;
  host::Widget* levelUpEffect = nullptr;
  host::Button* leaderboardButton = nullptr;
  host::Button* profileButton = nullptr;

  static LevelInMainMenu* Build(host::GameObject* parent, float x, float y);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void RefeshLevelBar();
  void playEccfecLevelUp(std::int32_t level);
  void OpenLeaderBoard();
  void OpenProfile();

 private:
  void Listen(bool on);
  MessageHandler levelChanged_ = [this](const Message&) { RefeshLevelBar(); };
  bool listening_ = false;
  float effectLeft_ = 0.0f;
};
