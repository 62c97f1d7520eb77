// The weekly reward pop-up.
#include "results/WeeklyReward.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/core/Log.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Localization.hpp"
#include "menus/Scenes.hpp"
#include "online/ChallengeService.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/WeeklyRewardSchedule.hpp"
#include "results/ResultTexts.hpp"
#include "results/ResultUi.hpp"

using namespace result_ui;

// Shows queued weekly rewards one at a time and pays each when it is collected. Build lays out the
// card and wires its button to OnClickCollect. OnSet adds the rewards passed in to pending_, whose
// front is the one on screen. OnClickCollect takes that front off, pays it through
// WeeklyRewardSchedule, and only then acknowledges its id, so a lost answer never costs the player
// a reward. It then shows the next one or closes the pop-up.
host::SceneController* WeeklyReward::Build(host::GameObject& root) {
  auto* c = root.AddComponent<WeeklyReward>();
  host::GameObject* p = Kit::Card(root, {460, 520}, kCard, 30, false).body;
  Kit::Text(p, "Title", "Weekly reward", {0, 210}, 36, {400, 50}, kInk);
  c->beginnerPicture = Kit::Rounded(p, "Beginner", {0, 80}, {180, 180}, kGreen, 40);
  Kit::IconSprite(&c->beginnerPicture->gameObject(), "Gift", host::Icon::Gift, {0, 22}, 92,
                  host::Color::White());
  Kit::Text(&c->beginnerPicture->gameObject(), "Label", "BEGINNER", {0, -58}, 26, {170, 40},
            host::Color::White());
  c->skilledPicture = Kit::Rounded(p, "Skilled", {0, 80}, {180, 180}, kBlue, 40);
  Kit::IconSprite(&c->skilledPicture->gameObject(), "Gift", host::Icon::Gift, {0, 22}, 92,
                  host::Color::White());
  Kit::Text(&c->skilledPicture->gameObject(), "Label", "SKILLED", {0, -58}, 26, {170, 40},
            host::Color::White());
  auto* ruby = Kit::Rounded(p, "Reward", {0, -75}, {220, 64}, kDiamond, 32);
  c->rubyLabel =
      Kit::Text(&ruby->gameObject(), "Ruby", "+50", {0, 0}, 34, {200, 54}, host::Color::White());
  c->collectButton =
      Kit::Pill(p, "Collect", "Collect", {0, -180}, {240, 70}, kGreen, false, nullptr, 30);
  c->collectButton->onClick.Add([c] { c->OnClickCollect(); });
  return c;
}

void WeeklyReward::Register() {
  host::SceneStack::Instance().Register(GetName(Scenes::WeeklyReward), host::SceneKind::Popup,
                                        WeeklyReward::Build);
}

namespace {

// One hook shared by the whole program, made on first use; returning a reference lets
// SetAcknowledge assign over it.
WeeklyReward::Acknowledge& AcknowledgeHook() {
  static WeeklyReward::Acknowledge hook = [](const std::vector<std::string>& ids,
                                             std::function<void(bool)> done) {
    // Any value counts as answered, even an acknowledged count of 0; only nullopt means there was
    // no answer.
    ChallengeService::Instance().AckReward(
        ids, [done = std::move(done)](std::optional<int> acked) { done(acked.has_value()); });
  };
  return hook;
}

}  // namespace

void WeeklyReward::SetAcknowledge(Acknowledge acknowledge) {
  // An empty function is ignored, so the hook can be called without a check.
  if (acknowledge) AcknowledgeHook() = std::move(acknowledge);
}

void WeeklyReward::AcknowledgePaid(const std::vector<std::string>& ids) {
  if (ids.empty()) return;
  // The ids are copied into the callback because the caller's list may be a temporary, as in
  // OnClickCollect. The pop-up itself is not captured, so the answer may come after it has closed.
  AcknowledgeHook()(ids, [ids](bool answered) {
    // Unanswered, they stay in the journal and are acknowledged at the next check.
    if (answered) WeeklyRewardSchedule::Acknowledged(ids);
  });
}

void WeeklyReward::OnSet(const std::any& data) {
  // A pop-up already open keeps what it shows; the new rewards queue behind it, each once
  // (a screen change may have hidden it with rewards left, which a later check offers again).
  auto add = [this](const DataWeeklyReward& reward) {
    // With A and B pending, a list of B and C leaves A, B, C. A reward without an id cannot be
    // compared, so it is appended each time.
    const bool known =
        !reward.rewardId.empty() &&
        std::any_of(pending_.begin(), pending_.end(),
                    [&reward](const DataWeeklyReward& r) { return r.rewardId == reward.rewardId; });
    if (!known) pending_.push_back(reward);
  };
  if (const auto* reward = std::any_cast<DataWeeklyReward>(&data)) {
    add(*reward);
  } else if (const auto* list = std::any_cast<std::vector<DataWeeklyReward>>(&data)) {
    for (const DataWeeklyReward& each : *list) add(each);
  } else {
    host::Log::Error("WeeklyReward: the argument is not a DataWeeklyReward");
  }
  // Reached with an empty list or a wrong argument, but only when no earlier reward is still
  // waiting.
  if (pending_.empty()) {
    // Nothing is shown that could be collected.
    collected = true;
    host::SceneStack::Instance().Close(true);
    return;
  }
  ShowFront();
}

// Needs a non-empty pending_, since front() of an empty deque is undefined; both callers check
// first.
void WeeklyReward::ShowFront() {
  collected = false;
  OpenWeeklyReward(pending_.front().type, pending_.front().rubyReward);
}

void WeeklyReward::OpenWeeklyReward(WeeklyRewardType rewardType, std::int32_t ruby) {
  type = rewardType;
  beginnerPicture->gameObject().SetActive(type == WeeklyRewardType::beginner);
  skilledPicture->gameObject().SetActive(type == WeeklyRewardType::skilled);
  rewardRuby = ruby;
  // Exactly 1 takes the singular text; 0 or 50 take the plural one with the number filled in.
  rubyLabel->SetText(rewardRuby == 1 ? host::Localization::Instance().Get("res_diamond_one")
                                     : ResultTexts::Filled("res_diamonds", {{"n", rewardRuby}}));
}

void WeeklyReward::OnClickCollect() {
  // One collection per reward shown, even when the button is pressed twice during the fade.
  if (collected || pending_.empty()) return;
  // A copy, because pop_front destroys the element while the reward is still needed for payment
  // and acknowledgement.
  const DataWeeklyReward reward = pending_.front();
  pending_.pop_front();
  {
    PlayerDataService::OffFrameSave hold;
    WeeklyRewardSchedule::Collect(reward);
  }
  // A reward without an id is paid all the same; there is just nothing to acknowledge.
  if (!reward.rewardId.empty()) AcknowledgePaid({reward.rewardId});
  if (!pending_.empty()) {
    ShowFront();
    return;
  }
  // Set before closing, so a further press or the back key stops at the check above.
  collected = true;
  ClosePopUp();
}

void WeeklyReward::ClosePopUp() {
  host::SceneStack::Instance().Close();
}
