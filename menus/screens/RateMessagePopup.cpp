// Rating prompt.
#include "menus/screens/RateMessagePopup.hpp"

#include "analytics/AnalyticsHelper.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Settings.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/KeyboardNavigator.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"
#include "menus/SceneManager.hpp"

namespace {
// Builds the rating card and keeps the player's answer in the "rating" setting. Build ties each of
// the three buttons to a handler, and each handler stores its value through StoreRating before it
// closes the pop-up. StoreRating saves at once, so the answer does not depend on a later save.
void StoreRating(const char* value) {
  host::Settings::SetString("rating", value);
  host::Settings::Save();
}
}  // namespace

host::SceneController* RateMessagePopup::Build(host::GameObject& root) {
  auto* c = root.AddComponent<RateMessagePopup>();
  const host::UiKit::PopupCard frame = host::UiKit::Card(root, {460, 360}, host::UiKit::kCard, 26);
  host::GameObject* p = frame.body;
  for (int i = 0; i < 5; ++i) {
    // Taking 2 from i centres the five stars: they stand at x = -100, -50, 0, 50 and 100.
    host::UiKit::IconSprite(p, "Star", host::Icon::Star, {static_cast<float>(i - 2) * 50.0f, 120},
                            44, host::UiKit::kGold);
  }
  auto* title = host::UiKit::Key(p, "Title", "menu_rate_title", {0, 55}, 26, {400, 70});
  title->wrap = true;
  c->rateNow = host::UiKit::Pill(p, "RateNow", "menu_rate_now", {0, -40}, {300, 64},
                                 host::UiKit::kGreen, true);
  c->later = host::UiKit::Pill(p, "Later", "menu_rate_later", {0, -120}, {300, 56},
                               host::UiKit::kOff, true);
  c->closeButton = frame.close;
  c->rateNow->onClick.Add([c] { c->OnRateNow(); });
  c->later->onClick.Add([c] { c->OnLater(); });
  c->closeButton->onClick.Add([c] { c->OnClose(); });
  c->keys = root.AddComponent<host::KeyboardNavigator>();
  // The keys count only while this pop-up is on top of the scene stack, so a scene opened over it
  // does not share them.
  c->keys->hasKeys = [c] { return host::SceneStack::Instance().Top() == c; };
  c->keys->items = {&c->rateNow->gameObject(), &c->later->gameObject(),
                    &c->closeButton->gameObject()};
  return c;
}

void RateMessagePopup::OnRateNow() {
  AnalyticsHelper::Instance()->LogButtonClick("RateBtnClick", "RateNow");
  StoreRating("CLOSED");
  SceneManager::Instance()->CloseScene();
}

void RateMessagePopup::OnLater() {
  AnalyticsHelper::Instance()->LogButtonClick("RateBtnClick", "Later");
  // The stored value is read first because a plain write would turn a final answer back into a
  // postponed one.
  if (host::Settings::GetString("rating") != "CLOSED") StoreRating("LATER");
  SceneManager::Instance()->CloseScene();
}

void RateMessagePopup::OnClose() {
  StoreRating("CLOSED");
  SceneManager::Instance()->CloseScene();
}
