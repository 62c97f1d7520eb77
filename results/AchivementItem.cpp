// A quest of the quest list.
#include "results/AchivementItem.hpp"

#include "host/core/Log.hpp"
#include "host/ui/Localization.hpp"
#include "menus/SceneManager.hpp"
#include "progression/DailyQuestService.hpp"
#include "progression/QuestElementModel.hpp"
#include "results/ResultTexts.hpp"
#include "results/ResultUi.hpp"
#include "startup/ConfigManager.hpp"

using namespace result_ui;

namespace {

// Builds one quest row and redraws it from a quest and its configuration record. Build creates the
// widgets with empty texts; ResetUI fills them and can be called again with another quest, so it
// sets texts, visibility and colour afresh. ProgressText and ProgressFill turn status and value
// into the text and the bar, treating Finished and Claimed alike through Done. ClaimQuest acts on
// the id that the last ResetUI stored and does not redraw the row itself.
bool Done(DailyQuestStatus s) {
  return s == DailyQuestStatus::Finished || s == DailyQuestStatus::Claimed;
}

}  // namespace

// The row has no quest until ResetUI is called. The claim button and the state label share the
// place {160, 0}, so ResetUI must never leave both visible with content.
AchivementItem* AchivementItem::Build(host::GameObject* parent, float y) {
  auto* face =
      Kit::Rounded(parent, "AchivementItem", {0, y}, {440, 96}, {0.92f, 0.93f, 0.99f, 1}, 18);
  host::GameObject* p = &face->gameObject();
  auto* item = p->AddComponent<AchivementItem>();
  item->face = face;
  auto* badge = Kit::Rounded(p, "Number", {-190, 0}, {44, 44}, kBlue, 22);
  item->numberLabel =
      Kit::Text(&badge->gameObject(), "Value", "", {0, 0}, 24, {40, 40}, host::Color::White());
  item->titleLabel = Kit::Text(p, "Title", "", {-40, 24}, 22, {250, 30}, kInk);
  item->titleLabel->align = host::HAlign::Left;
  auto* rewards = host::ui::Create<host::Widget>(p, "Rewards");
  rewards->size = {250, 30};
  rewards->gameObject().localPosition = {-40, -8, 0};
  item->rewards = rewards;
  item->expLabel = Kit::Text(&rewards->gameObject(), "Exp", "", {-60, 0}, 20, {120, 28}, kGreen);
  item->rubyLabel = Kit::Text(&rewards->gameObject(), "Ruby", "", {60, 0}, 20, {120, 28}, kDiamond);
  auto* bar = host::ui::Create<host::ProgressBar>(p, "Progress");
  bar->size = {200, 12};
  bar->gameObject().localPosition = {-80, -34, 0};
  item->progressBar = bar;
  item->progressLabel = Kit::Text(p, "ProgressText", "", {60, -34}, 18, {80, 24}, kSoftInk);
  item->claimButton =
      Kit::Pill(p, "Claim", "res_claim", {160, 0}, {110, 56}, kGreen, true, nullptr, 24);
  item->claimButton->onClick.Add([item] { item->ClaimQuest(); });
  item->stateLabel = Kit::Text(p, "State", "", {160, 0}, 22, {110, 40}, kSoftInk);
  return item;
}

// With target 5 and value 3, Running gives "3/5", Lock gives "0/5", and Finished or Claimed gives
// "5/5" whatever value is stored. With showAsOne the count is left out: "1/1" once done, otherwise
// "0/1".
std::string AchivementItem::ProgressText(const QuestElementModel& quest, std::int32_t target,
                                         bool showAsOne) {
  if (showAsOne) return Done(quest.status) ? "1/1" : "0/1";
  const std::string of = "/" + std::to_string(target);
  switch (quest.status) {
    case DailyQuestStatus::Running:
      return std::to_string(quest.value) + of;
    case DailyQuestStatus::Lock:
      return "0" + of;
    default:
      return std::to_string(target) + of;
  }
}

float AchivementItem::ProgressFill(const QuestElementModel& quest, std::int32_t target,
                                   bool showAsOne) {
  if (showAsOne) return Done(quest.status) ? 1.0f : 0.0f;
  // A done quest is full before the target is looked at; the check after it keeps a zero target
  // out of the division.
  if (Done(quest.status)) return 1.0f;
  if (quest.status == DailyQuestStatus::Lock || target <= 0) return 0.0f;
  // Whole numbers: empty until the target is reached.
  return static_cast<float>(quest.value / target);
}

void AchivementItem::ResetUI(const QuestElementModel& quest, int index) {
  // Stored before the row lookup, so a reused item drops the former quest's id even when the new
  // one has no row.
  questId = quest.id;
  status = quest.status;
  const std::shared_ptr<ConfigDailyQuest>& table = ConfigManager::Instance().configDailyQuest;
  const ConfigDailyQuest::RecordPtr row = table ? table->GetQuestItemById(quest.id) : nullptr;
  numberLabel->SetText(std::to_string(index + 1));
  // Without a row there are no rewards or target to show, so the texts are blanked and the claim
  // button hidden; otherwise a reused item would still show its former quest.
  if (!row) {
    host::Log::Error("ConfigDailyQuestItem is null with ID: " + std::to_string(quest.id));
    titleLabel->SetText("");
    rewards->gameObject().SetActive(false);
    progressLabel->SetText("");
    progressBar->SetValue(0.0f);
    claimButton->gameObject().SetActive(false);
    stateLabel->SetText("");
    return;
  }
  titleLabel->SetKey(row->description);
  expLabel->SetText(ResultTexts::Filled("res_exp", {{"n", row->expReward}}));
  // One diamond has its own text key for the singular; other amounts, 0 included, go through the
  // text with a number.
  rubyLabel->SetText(row->rubyReward == 1
                         ? host::Localization::Instance().Get("res_diamond_one")
                         : ResultTexts::Filled("res_diamonds", {{"n", row->rubyReward}}));
  const bool one = row->GetTypeShowUI() == TYPESHOWUI::ONE;
  progressLabel->SetText(ProgressText(quest, row->paramValue, one));
  progressBar->SetValue(ProgressFill(quest, row->paramValue, one));
  // Each visibility is set in both directions, because the item may have been locked or claimable
  // before. A locked quest shows neither rewards nor progress.
  rewards->gameObject().SetActive(quest.status != DailyQuestStatus::Lock);
  claimButton->gameObject().SetActive(quest.status == DailyQuestStatus::Finished);
  progressBar->gameObject().SetActive(quest.status != DailyQuestStatus::Lock);
  progressLabel->gameObject().SetActive(quest.status != DailyQuestStatus::Lock);
  // Every case sets both the label and the face colour, so nothing of an earlier status stays
  // behind. Finished empties the label because the claim button stands there.
  switch (quest.status) {
    case DailyQuestStatus::Running:
      stateLabel->SetKey("res_playing");
      face->SetRounded({0.92f, 0.93f, 0.99f, 1}, 18);
      break;
    case DailyQuestStatus::Finished:
      stateLabel->SetText("");
      face->SetRounded({0.88f, 0.97f, 0.88f, 1}, 18);
      break;
    case DailyQuestStatus::Claimed:
      stateLabel->SetKey("res_claimed");
      face->SetRounded({0.86f, 0.87f, 0.90f, 1}, 18);
      break;
    case DailyQuestStatus::Lock:
      stateLabel->SetKey("res_locked");
      face->SetRounded({0.80f, 0.81f, 0.85f, 1}, 18);
      break;
  }
}

void AchivementItem::ClaimQuest() {
  const DailyQuestClaimResult result = DailyQuestService::Instance().ClaimQuest(questId);
  // A refused claim leaves the row as it is and opens no pop-up.
  if (!result.claimed) return;
  if (!result.levelsReached.empty()) {
    SceneManager::Instance()->OpenPopup(Scenes::LevelUpPopUp, result.levelsReached);
  }
  // The quest's analytics event is sent by the claim itself (DailyQuestService::ClaimQuest).
}
