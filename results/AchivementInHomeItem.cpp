// The home quest widget.
#include "results/AchivementInHomeItem.hpp"

#include <cctype>
#include <string>

#include "host/core/Log.hpp"
#include "menus/SceneManager.hpp"
#include "progression/DailyQuestService.hpp"
#include "progression/QuestElementModel.hpp"
#include "results/AchivementItem.hpp"
#include "results/HeadphoneWatch.hpp"
#include "results/ResultUi.hpp"
#include "startup/ConfigManager.hpp"

using namespace result_ui;

// Shows the current daily quest on the home screen by reusing a quest-list item with its claim
// button hidden, and counts finished quests in a badge. Build wires the children first and adds
// this component last. Refresh then reads the quest service again and updates item, headphone
// watch and badge together; it runs from Build, from OnEnable, after a headphone report and on
// OnClaimQuest messages. Listen ties that bus subscription to the widget being enabled.
AchivementInHomeItem* AchivementInHomeItem::Build(host::GameObject* parent, float x, float y) {
  auto* frame = host::ui::Create<host::Widget>(parent, "AchivementInHomeItem");
  frame->size = {440, 96};
  host::GameObject* root = &frame->gameObject();
  root->localPosition = {x, y, 0};
  // Components of the children first, so the widget's OnEnable finds them.
  AchivementItem* item = AchivementItem::Build(root, 0);
  item->claimButton->gameObject().SetActive(false);
  auto* badge = Kit::Rounded(root, "Badge", {205, 40}, {40, 40}, kRed, 20);
  host::Label* badgeLabel =
      Kit::Text(&badge->gameObject(), "Count", "", {0, 0}, 22, {36, 36}, host::Color::White());
  host::Button* open = item->face->gameObject().AddComponent<host::Button>();
  HeadphoneWatch* watch = root->AddComponent<HeadphoneWatch>();
  auto* w = root->AddComponent<AchivementInHomeItem>();
  w->item = item;
  w->badge = badge;
  w->badgeLabel = badgeLabel;
  w->openButton = open;
  w->watch = watch;
  watch->onReported = [w] { w->Refresh(); };
  open->onClick.Add([w] { w->OpenQuestList(); });
  // An OnEnable during AddComponent returns early because `item` is still null, so this call does
  // the first fill and, if the widget is active in the hierarchy, the first subscription.
  w->Refresh();
  return w;
}

void AchivementInHomeItem::OnEnable() {
  if (item == nullptr) return;  // still being built
  Listen(true);
  Refresh();
}

void AchivementInHomeItem::OnDisable() {
  Listen(false);
  if (watch != nullptr) watch->Stop();
}

// `listening_` keeps a repeated call from subscribing twice. Without a bus, turning on leaves the
// flag false, so a later Refresh or OnEnable can try again.
void AchivementInHomeItem::Listen(bool on) {
  if (on == listening_ || !MessageBus::HasInstance()) {
    if (!on) listening_ = false;
    return;
  }
  if (on) {
    MessageBus::Instance()->Subscribe(MessageBusType::OnClaimQuest, claimed_);
  } else {
    MessageBus::Instance()->Unsubscribe(MessageBusType::OnClaimQuest, claimed_);
  }
  listening_ = on;
}

void AchivementInHomeItem::Refresh() {
  if (item == nullptr) return;
  if (!listening_ && gameObject().activeInHierarchy()) Listen(true);
  DailyQuestService& service = DailyQuestService::Instance();
  QuestElementModel* quest = service.GetCurrentQuest();
  if (quest == nullptr) {
    host::Log::Error("QuestElementModel in HomeScreen is null. Check code or config file. PLZ");
    item->gameObject().SetActive(false);
  } else {
    item->gameObject().SetActive(true);
    item->ResetUI(*quest, 0);
    // ResetUI shows the claim button for a Finished quest, so hiding it must come after that call.
    item->claimButton->gameObject().SetActive(false);
    // The headphone quest is watched for while this widget is shown.
    const auto& table = ConfigManager::Instance().configDailyQuest;
    const ConfigDailyQuest::RecordPtr row = table ? table->GetQuestItemById(quest->id) : nullptr;
    std::string effect = row ? row->paramEffect : std::string();
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    for (char& ch : effect) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const bool headphoneQuest = effect == "HEADPHONE" && quest->status == DailyQuestStatus::Running;
    if (headphoneQuest && !watch->watching()) watch->Begin();
    if (!headphoneQuest) watch->Stop();
  }
  // Counted from zero on each refresh: Finished, Claimed, Finished, Running gives 2, and 0 hides
  // the badge.
  finishedCount = 0;
  for (const QuestElementModel& q : service.GetDailyQuest()->quest_data) {
    if (q.status == DailyQuestStatus::Finished) ++finishedCount;
  }
  badge->gameObject().SetActive(finishedCount > 0);
  badgeLabel->SetText(std::to_string(finishedCount));
}

void AchivementInHomeItem::OpenQuestList() {
  SceneManager::Instance()->OpenPopup(Scenes::DailyAchivement);
}
