// The quest list pop-up.
#include "results/AchivementController.hpp"

#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"
#include "host/scene/SceneStack.hpp"
#include "menus/Scenes.hpp"
#include "progression/DailyQuestService.hpp"
#include "results/AchivementItem.hpp"
#include "results/HeadphoneWatch.hpp"
#include "results/ResultUi.hpp"

using namespace result_ui;

host::SceneController* AchivementController::Build(host::GameObject& root) {
  auto* c = root.AddComponent<AchivementController>();
  const Kit::PopupCard frame = Kit::Card(root, {500, 780}, kCard, 30);
  host::GameObject* p = frame.body;
  Kit::Key(p, "Title", "res_quests", {0, 345}, 36, {400, 50}, kInk);
  c->closeButton = frame.close;
  c->closeButton->onClick.Add([c] { c->Close(); });
  auto* list = host::ui::Create<host::Widget>(p, "List");
  list->size = {460, 640};
  list->gameObject().localPosition = {0, 260, 0};
  c->listRoot = &list->gameObject();
  c->watch = p->AddComponent<HeadphoneWatch>();
  // A headphone report made while the list is open redraws it, so the quest's new progress shows
  // at once.
  c->watch->onReported = [c] { c->Refresh(); };
  return c;
}

void AchivementController::Register() {
  host::SceneStack::Instance().Register(GetName(Scenes::DailyAchivement), host::SceneKind::Popup,
                                        AchivementController::Build);
}

void AchivementController::OnShown() {
  // Headphones already connected are reported right away; otherwise the watch runs until OnHidden
  // stops it. This comes before Refresh so that the first drawing includes the report.
  if (host::Platform::HeadphonesConnected()) {
    DailyQuestService::Instance().ReportDailyQuest(DAILYQUEST_PARAM::HEADPHONE, 1);
  } else {
    watch->Begin();
  }
  Listen(true);
  Refresh();
}

void AchivementController::OnHidden() {
  watch->Stop();
  Listen(false);
}

void AchivementController::OnDestroy() {
  // Covers a pop-up destroyed without being hidden first. After OnHidden it changes nothing.
  Listen(false);
}

void AchivementController::Listen(bool on) {
  // Repeated calls do nothing, so the handler is not subscribed twice. If the bus is already gone,
  // turning off just clears the flag, while turning on leaves it false and a later call can try
  // again.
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

void AchivementController::Refresh() {
  DailyQuestModel* model = DailyQuestService::Instance().GetDailyQuest();
  // Only logged: the method goes on with n at 0, which hides all rows.
  if (model == nullptr || model->quest_data.empty()) {
    host::Log::Error("No data Quest. Check file QuestConfig again. PLZ");
  }
  const std::size_t n = model != nullptr ? model->quest_data.size() : 0;
  // Rows are built once and reused; the list grows but never shrinks. Each new row sits one
  // kItemGap lower, the third at -2 * kItemGap.
  while (items.size() < n) {
    items.push_back(AchivementItem::Build(listRoot, -kItemGap * static_cast<float>(items.size())));
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    const bool used = i < n;
    // Rows left over from a longer list are switched off, not destroyed. `used` also keeps a null
    // `model` from being read, since n is then 0.
    items[i]->gameObject().SetActive(used);
    if (used) items[i]->ResetUI(model->quest_data[i], static_cast<int>(i));
  }
  shownItems = static_cast<int>(n);
}

void AchivementController::Close() {
  host::SceneStack::Instance().Close();
}
