// The weekly reward pop-up.
#include "results/WeeklyReward.hpp"

#include <string>

#include "host/core/Log.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Localization.hpp"
#include "menus/Scenes.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/WeeklyRewardSchedule.hpp"
#include "results/ResultTexts.hpp"
#include "results/ResultUi.hpp"

using namespace result_ui;

host::SceneController* WeeklyReward::Build(host::GameObject& root) {
  auto* c = root.AddComponent<WeeklyReward>();
  Shade(root);
  auto* card = Rounded(&root, "Card", {0, 0}, {460, 520}, kCard, 30);
  host::GameObject* p = &card->gameObject();
  Text(p, "Title", "Weekly reward", {0, 210}, 36, {400, 50});
  c->beginnerPicture = Rounded(p, "Beginner", {0, 80}, {180, 180}, kGreen, 40);
  Text(&c->beginnerPicture->gameObject(), "Label", "BEGINNER", {0, 0}, 28, {170, 40},
       host::Color::White());
  c->skilledPicture = Rounded(p, "Skilled", {0, 80}, {180, 180}, kBlue, 40);
  Text(&c->skilledPicture->gameObject(), "Label", "SKILLED", {0, 0}, 28, {170, 40},
       host::Color::White());
  auto* ruby = Rounded(p, "Reward", {0, -75}, {220, 64}, kDiamond, 32);
  c->rubyLabel =
      Text(&ruby->gameObject(), "Ruby", "+50", {0, 0}, 34, {200, 54}, host::Color::White());
  c->collectButton = LabelledButton(p, "Collect", "Collect", {0, -180}, {240, 70}, kGreen, 30);
  c->collectButton->onClick.Add([c] { c->OnClickCollect(); });
  return c;
}

void WeeklyReward::Register() {
  host::SceneStack::Instance().Register(GetName(Scenes::WeeklyReward), host::SceneKind::Popup,
                                        WeeklyReward::Build);
}

void WeeklyReward::OnSet(const std::any& data) {
  collected = false;
  const auto* reward = std::any_cast<DataWeeklyReward>(&data);
  if (reward == nullptr) {
    // The caller's error: nothing is shown that could be collected.
    host::Log::Error("WeeklyReward: the argument is not a DataWeeklyReward; closing");
    collected = true;
    host::SceneStack::Instance().Close(true);
    return;
  }
  OpenWeeklyReward(reward->type, reward->rubyReward);
}

void WeeklyReward::OpenWeeklyReward(WeeklyRewardType rewardType, std::int32_t ruby) {
  type = rewardType;
  beginnerPicture->gameObject().SetActive(type == WeeklyRewardType::beginner);
  skilledPicture->gameObject().SetActive(type == WeeklyRewardType::skilled);
  rewardRuby = ruby;
  rubyLabel->SetText(rewardRuby == 1 ? host::Localization::Instance().Get("res_diamond_one")
                                     : ResultTexts::Filled("res_diamonds", {{"n", rewardRuby}}));
}

void WeeklyReward::OnClickCollect() {
  // One collection per showing, even when the button is pressed twice during the fade.
  if (collected) return;
  collected = true;
  {
    PlayerDataService::OffFrameSave hold;
    WeeklyRewardSchedule::Collect(DataWeeklyReward(type, rewardRuby));
  }
  ClosePopUp();
}

void WeeklyReward::ClosePopUp() {
  host::SceneStack::Instance().Close();
}
