// The weekly challenge reward pop-up ("WeeklyReward"): the mode's picture and the diamonds won,
// paid when collected.
#pragma once

#include <any>
#include <cstdint>

#include "host/scene/SceneController.hpp"
#include "progression/Types.hpp"

namespace host {
class Button;
class GameObject;
class Label;
class UISprite;
}  // namespace host

class WeeklyReward : public host::SceneController {
 public:
  std::int32_t rewardRuby = 50;
  WeeklyRewardType type = WeeklyRewardType::beginner;
  bool collected = false;

  host::UISprite* beginnerPicture = nullptr;
  host::UISprite* skilledPicture = nullptr;
  host::Label* rubyLabel = nullptr;
  host::Button* collectButton = nullptr;

  void OnSet(const std::any& data) override;
  void OpenWeeklyReward(WeeklyRewardType rewardType, std::int32_t ruby);
  void OnClickCollect();
  void ClosePopUp();

  static host::SceneController* Build(host::GameObject& root);
  static void Register();
};
