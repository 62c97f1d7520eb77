// Notifications: entries and what each opens.
#include "menus/screens/NotificationsPopup.hpp"

#include "host/core/GameObject.hpp"
#include "host/core/Settings.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Grid.hpp"
#include "host/ui/KeyboardNavigator.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"
#include "menus/SceneManager.hpp"
#include "startup/ConfigManager.hpp"

namespace {
// Turns a notice from unread (1) to read (0), saved.
void MarkRead(const char* key) {
  // The default of 1 makes a notice that was never stored count as unread, so its first opening
  // writes 0. Later openings read 0 and skip both the write and the save.
  if (host::Settings::GetInt(key, 1) == 1) {
    host::Settings::SetInt(key, 0);
    host::Settings::Save();
  }
}
}  // namespace

host::SceneController* NotificationsPopup::Build(host::GameObject& root) {
  auto* c = root.AddComponent<NotificationsPopup>();
  const host::UiKit::PopupCard frame = host::UiKit::Card(root, {460, 440}, host::UiKit::kCard, 26);
  host::GameObject* p = frame.body;
  host::UiKit::Key(p, "Title", "menu_inbox", {0, 180}, 32, {400, 44});
  // The entries get a parent of their own so that the grid arranges just the three pills and
  // leaves the title alone.
  host::GameObject* rows = root.world().CreateObject("Entries", p);
  rows->layer = p->layer;
  rows->localPosition = {0, 30, 0};
  c->list = rows->AddComponent<host::Grid>();
  c->list->arrangement = host::Grid::Arrangement::Vertical;
  c->list->cellHeight = 84;
  c->list->maxPerLine = 0;
  c->list->cellWidth = 400;
  // The pills are all created at {0, 0}; their real places come from the grid when OnSet calls
  // Reposition.
  c->weeklyEntry = host::UiKit::Pill(rows, "Weekly", "menu_weekly", {0, 0}, {400, 70},
                                     host::UiKit::kAccent, true);
  c->battleEntry = host::UiKit::Pill(rows, "Battle", "menu_battle", {0, 0}, {400, 70},
                                     host::UiKit::kAccent, true);
  c->onlineEntry = host::UiKit::Pill(rows, "Online", "menu_online", {0, 0}, {400, 70},
                                     host::UiKit::kGreen, true);
  c->closeButton = frame.close;
  c->weeklyEntry->onClick.Add([c] { c->OnWeeklyReward(); });
  c->battleEntry->onClick.Add([c] { c->OnBattle(); });
  // Shares the battle entry's handler, so either button marks the same notice read and opens the
  // same screen.
  c->onlineEntry->onClick.Add([c] { c->OnBattle(); });
  c->closeButton->onClick.Add([c] { c->Close(); });
  c->keys = root.AddComponent<host::KeyboardNavigator>();
  c->keys->items = {&c->weeklyEntry->gameObject(), &c->battleEntry->gameObject(),
                    &c->onlineEntry->gameObject(), &c->closeButton->gameObject()};
  // Keys count only while this pop-up is on top of the stack, so a screen opened over it does not
  // share them.
  c->keys->hasKeys = [c] { return host::SceneStack::Instance().Top() == c; };
  return c;
}

void NotificationsPopup::OnSet(const std::any& /*data*/) {
  // Battles and online play need the multiplayer screen, which this build does not have: an
  // entry that leads nowhere is not shown.
  const bool multiplayer = host::SceneStack::Instance().IsRegistered(GetName(Scenes::MutilPlayer));
  battleEntry->gameObject().SetActive(multiplayer);
  // Needs both conditions: with the screen registered but onlineChallenge off, the battle entry
  // shows and the online one stays hidden.
  onlineEntry->gameObject().SetActive(multiplayer &&
                                      ConfigManager::Instance().GameConfigs().onlineChallenge);
  // Vertical grids place cells downwards by maxPerLine; one column of entries.
  list->arrangement = host::Grid::Arrangement::Horizontal;
  // One cell per line makes the horizontal grid wrap after every entry, replacing the arrangement
  // set in Build.
  list->maxPerLine = 1;
  // Comes last, once the visible entries and the arrangement are settled.
  list->Reposition();
}

void NotificationsPopup::OnWeeklyReward() {
  // Marked read before the scene opens, so the notice is already saved as seen when the next
  // screen starts.
  MarkRead("ChallengeWeeklyReward");
  SceneManager::Instance()->OpenScene(Scenes::ChallengeListUI);
}

void NotificationsPopup::OnBattle() {
  MarkRead("BattleMode");
  SceneManager::Instance()->OpenScene(Scenes::MutilPlayer);
}

void NotificationsPopup::Close() {
  SceneManager::Instance()->CloseScene();
}
