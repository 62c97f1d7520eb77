// The weekly challenge reward pop-up ("WeeklyReward"): the mode's picture and the diamonds won,
// one reward after another when several are pending, each paid when collected or dismissed and
// then acknowledged to the server.
#pragma once

#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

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

  // `data`: one DataWeeklyReward or a std::vector of them; they join the rewards still shown.
  void OnSet(const std::any& data) override;
  void OpenWeeklyReward(WeeklyRewardType rewardType, std::int32_t ruby);
  // Pays the reward shown; the next pending one follows, or the pop-up closes.
  void OnClickCollect();
  // The back key pays as Collect does: a reward the server offered is never dismissed unpaid.
  void OnKeyBack() override { OnClickCollect(); }
  void ClosePopUp();
  std::size_t pendingCount() const { return pending_.size(); }

  // Tells the server the paid ids; `done` gets whether it answered. The game's is the challenge
  // service's "AckReward"; tests may put their own.
  using Acknowledge =
      std::function<void(const std::vector<std::string>& ids, std::function<void(bool)> done)>;
  static void SetAcknowledge(Acknowledge acknowledge);
  // Sends the ids through it and, once answered, takes them from the payment journal.
  static void AcknowledgePaid(const std::vector<std::string>& ids);

  static host::SceneController* Build(host::GameObject& root);
  static void Register();

 private:
  void ShowFront();
  std::deque<DataWeeklyReward> pending_;
};
