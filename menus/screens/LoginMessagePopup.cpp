// Login prompt.
#include "menus/screens/LoginMessagePopup.hpp"

#include "analytics/AnalyticsHelper.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/KeyboardNavigator.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"
#include "menus/SceneManager.hpp"

// Builds a popup card with a login and a close button, both of which end in the scene manager's
// CloseScene; login first records an analytics event and a log line.
host::SceneController* LoginMessagePopup::Build(host::GameObject& root) {
  auto* c = root.AddComponent<LoginMessagePopup>();
  const host::UiKit::PopupCard frame = host::UiKit::Card(root, {460, 300}, host::UiKit::kCard, 26);
  host::GameObject* p = frame.body;
  auto* title = host::UiKit::Key(p, "Title", "menu_login_title", {0, 60}, 26, {400, 90});
  title->wrap = true;
  c->loginButton = host::UiKit::Pill(p, "Login", "menu_login", {0, -50}, {300, 64},
                                     {0.25f, 0.35f, 0.65f, 1.0f}, true);
  c->closeButton = frame.close;
  c->loginButton->onClick.Add([c] { c->OnLogin(); });
  c->closeButton->onClick.Add([c] { c->OnClose(); });
  c->keys = root.AddComponent<host::KeyboardNavigator>();
  // The keyboard works here only while this popup is on top of the scene stack, so a scene opened
  // above it does not share its key presses.
  c->keys->hasKeys = [c] { return host::SceneStack::Instance().Top() == c; };
  // The navigator holds the buttons' game objects in this order, login before close; a button
  // added to the card has to be listed here to be reachable by keys.
  c->keys->items = {&c->loginButton->gameObject(), &c->closeButton->gameObject()};
  return c;
}

void LoginMessagePopup::OnLogin() {
  // There is no social network behind this game to log in to: the tap is counted and closes
  // the prompt.
  AnalyticsHelper::Instance()->LogFBLoginAll("Log in facebook in LoginMessagePopup");
  host::Log::Info("LoginMessagePopup: no social-network login in this game");
  SceneManager::Instance()->CloseScene();
}

void LoginMessagePopup::OnClose() {
  SceneManager::Instance()->CloseScene();
}
