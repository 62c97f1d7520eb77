// Inbox badge.
#include "menus/screens/InboxController.hpp"

#include <string>

#include "host/core/GameObject.hpp"
#include "host/core/Settings.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"
#include "menus/SceneManager.hpp"
#include "startup/ConfigManager.hpp"

// Builds the inbox button with its count badge and keeps that count current. Build creates the
// badge after adding the component, so a Refresh that runs in between returns on the null pointer.
// While enabled, the component recounts each time a scene gains focus; UnreadCount takes the
// number from the settings, and a click opens the notifications popup.
InboxController* InboxController::Build(host::GameObject* parent, host::Vec2 pos) {
  host::Button* button =
      host::UiKit::Pill(parent, "Inbox", "\xE2\x9C\x89", pos, {56, 56}, host::UiKit::kCard);
  auto* c = button->gameObject().AddComponent<InboxController>();
  auto* badge = host::UiKit::Rounded(&button->gameObject(), "Badge", {20, 20}, {26, 26},
                                     host::UiKit::kLife, 13);
  badge->raycastTarget = false;
  c->badge = &badge->gameObject();
  c->badgeCount = host::UiKit::Text(c->badge, "Count", "", {0, 0}, 16, {26, 26});
  button->onClick.Add([c] { c->OnClick(); });
  return c;
}

int InboxController::UnreadCount() {
  // With nothing stored the result is 1, or 2 when the battle notice counts too; stored zeros
  // bring it to 0, which hides the badge.
  int count = host::Settings::GetInt("ChallengeWeeklyReward", 1);
  if (ConfigManager::Instance().GameConfigs().onlineChallenge &&
      host::SceneStack::Instance().IsRegistered(GetName(Scenes::MutilPlayer))) {
    count += host::Settings::GetInt("BattleMode", 1);
  }
  return count;
}

void InboxController::OnEnable() {
  // A second subscription would overwrite focus_, and the first handler could then no longer be
  // removed.
  if (!listening_ && host::SceneStack::HasInstance()) {
    focus_ = host::SceneStack::Instance().onSceneFocused.Add(
        [this](const std::string& /*scene*/) { Refresh(); });
    listening_ = true;
  }
  Refresh();
}

void InboxController::OnDisable() {
  // The handler captures this, so it must not outlive the enabled state. Without a stack there is
  // nothing to remove it from.
  if (listening_ && host::SceneStack::HasInstance()) {
    host::SceneStack::Instance().onSceneFocused.Remove(focus_);
  }
  listening_ = false;
}

void InboxController::Refresh() {
  if (badge == nullptr) return;  // still being built
  const int count = UnreadCount();
  badge->SetActive(count > 0);
  // At zero the old text stays in the label, unseen under the inactive badge.
  if (count > 0) badgeCount->SetText(std::to_string(count));
}

void InboxController::OnClick() {
  SceneManager::Instance()->OpenPopup(Scenes::NotificationsPopup);
}
