// The main menu's bars, labels and tabs.
#include "menus/screens/MainMenuController.hpp"

#include <cstdlib>

#include "audio/AudioEffectManager.hpp"
#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/input/Input.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"
#include "menus/SceneManager.hpp"
#include "menus/SceneNavigationButton.hpp"
#include "menus/screens/DataAvatarManager.hpp"
#include "menus/screens/InboxController.hpp"
#include "menus/screens/MenuLayout.hpp"
#include "player/PlayerDataService.hpp"
#include "results/LevelInMainMenu.hpp"

namespace {

using host::ui::Create;

// Builds the menu's top and bottom bars and keeps their numbers, tabs and visibility in step with
// the game. Build creates the parts; the first OnSet fills the digit table and registers the menu
// with the scene manager. While enabled, the menu listens to the message bus, whose handlers
// rewrite the labels and pulse the icons, and to scene focus, which lights the settings tab. The
// old value of a counter is read back from its label, so the labels are state as well as display.
constexpr float kTabPulseScale = 1.12f;  // how far the selected tab swells every few seconds

// Gives the handlers the number the player last saw, to tell a gain from a loss. A null label or a
// text without leading digits counts as 0.
int NumberOn(host::Label* label) {
  return label != nullptr ? std::atoi(label->text().c_str()) : 0;
}

}  // namespace

// The component is added before its labels exist, which is why OnEnable tests lbCrown. After Build
// the other methods use the parts without null checks, so each one must be created here.
host::SceneController* MainMenuController::Build(host::GameObject& root) {
  auto* c = root.AddComponent<MainMenuController>();
  // The menu scene itself lets touches through; only its bars take them.
  auto* top = host::UiKit::Rounded(&root, "TopBar", {0, 0}, {540, MenuLayout::kTopBar},
                                   host::UiKit::kBar, 0);
  top->AnchorStretch({0, 1}, {1, 1}, {0, -MenuLayout::kTopBar}, {0, 0});
  c->topBar = &top->gameObject();
  auto* row = Create<host::Widget>(c->topBar, "Row");
  row->size = {540, MenuLayout::kTopBar};
  // The bar stretches across the window, but its contents sit in a 540-wide row anchored at the
  // middle, so they keep their spacing in a wider window.
  row->AnchorPoint({0.5f, 0.5f}, {0, 0});
  host::GameObject* r = &row->gameObject();

  // Upper row: avatar, lives with the countdown under them, diamonds, crowns, inbox; lower
  // row: the level and its bar (the results screens' widget).
  DataAvatarManager::Build(r, {-232, 24});
  c->lifeAnm =
      &host::UiKit::IconSprite(r, "LifeIcon", host::Icon::Heart, {-170, 28}, 40, host::UiKit::kLife)
           ->gameObject();
  c->lbLife = host::UiKit::Text(r, "Lives", "0", {-118, 28}, 30, {60, 40});
  c->lbLifeCountdown =
      host::UiKit::Text(r, "Countdown", "", {-140, -10}, 20, {110, 26}, host::UiKit::kDim);
  c->goLifeCountdown = &c->lbLifeCountdown->gameObject();
  c->diamondAnm = &host::UiKit::IconSprite(r, "DiamondIcon", host::Icon::Diamond, {-40, 24}, 38,
                                           host::UiKit::kDiamond)
                       ->gameObject();
  c->lbDiamond = host::UiKit::Text(r, "Diamonds", "0", {20, 24}, 30, {80, 40});
  host::UiKit::IconSprite(r, "CrownIcon", host::Icon::Crown, {85, 24}, 40, host::UiKit::kGold);
  c->lbCrown = host::UiKit::Text(r, "Crowns", "0", {135, 24}, 30, {60, 40});
  InboxController::Build(r, {236, 24});
  auto* slot = Create<host::Widget>(r, "LevelSlot");
  slot->size = {220, 64};
  slot->gameObject().localPosition = {80, -30, 0};
  // Scaled down, the 220 by 64 slot takes up 187 by about 54 units in the row.
  slot->gameObject().localScale = {0.85f, 0.85f, 1.0f};
  c->levelSlot = &slot->gameObject();
  c->level = LevelInMainMenu::Build(c->levelSlot, 0, 0);

  auto* bottom = host::UiKit::Rounded(&root, "BottomBar", {0, 0}, {540, MenuLayout::kBottomBar},
                                      host::UiKit::kBar, 0);
  bottom->AnchorStretch({0, 0}, {1, 0}, {0, 0}, {0, MenuLayout::kBottomBar});
  c->bottomBar = &bottom->gameObject();
  auto* tabs = Create<host::Widget>(c->bottomBar, "Tabs");
  tabs->size = {540, MenuLayout::kBottomBar};
  tabs->AnchorPoint({0.5f, 0.5f}, {0, 0});
  auto* group = tabs->gameObject().AddComponent<host::ToggleGroup>();
  // These arrays are parallel: index i gives a tab its scene, text key and icon, and the
  // assignments after the loop rely on the same order.
  const Scenes targets[] = {Scenes::HomeUI, Scenes::SongList, Scenes::ChallengeListUI,
                            Scenes::SettingUI};
  const char* keys[] = {"menu_tab_home", "menu_tab_songs", "menu_tab_challenge",
                        "menu_tab_settings"};
  const char* icons[] = {"\xE2\x8C\x82", "\xE2\x99\xAB", "\xE2\x9A\x91", "\xE2\x9A\x99"};
  host::Toggle* toggles[4] = {};
  for (int i = 0; i < 4; ++i) {
    // Four slots of 135 fill the 540 width, with centres at -202.5, -67.5, 67.5 and 202.5; faces
    // 127 wide leave a gap of 8.
    auto* face = host::UiKit::Rounded(&tabs->gameObject(), keys[i],
                                      {-202.5f + 135.0f * static_cast<float>(i), 0}, {127, 84},
                                      {0, 0, 0, 0}, 18);
    auto* on = host::UiKit::Rounded(&face->gameObject(), "On", {0, 0}, {127, 84},
                                    {0.20f, 0.62f, 0.95f, 0.35f}, 18);
    on->raycastTarget = false;
    host::UiKit::Text(&face->gameObject(), "Icon", icons[i], {0, 14}, 34, {60, 40});
    host::UiKit::Key(&face->gameObject(), "Label", keys[i], {0, -24}, 18, {120, 24});
    face->gameObject().AddComponent<host::Button>();
    auto* toggle = face->gameObject().AddComponent<host::Toggle>();
    toggle->interactable = false;  // the scene manager sets which tab is on
    toggle->checkmark = &on->gameObject();
    toggle->SetGroup(group);
    toggle->Set(false, false);
    toggle->ShowMarks();
    // No tab at all may be lit, which happens when the current scene belongs to none of them.
    group->allowSwitchOff = true;
    auto* nav = face->gameObject().AddComponent<SceneNavigationButton>();
    nav->navigateTo = targets[i];
    nav->toggleMenu = toggle;
    // The selected tab's pulse: its face swells a little and settles.
    nav->effectClickMenu = [tab = &face->gameObject()] {
      // A repeated click would otherwise start from a half-swollen face, with two tweens working
      // on the same scale.
      host::Tweens().KillLinked(tab);
      tab->localScale = {1, 1, 1};
      host::Tweens()
          .Scale(tab, {kTabPulseScale, kTabPulseScale, 1}, 0.15f)
          .SetLink(tab)
          .OnComplete([tab] {
            host::Tweens().Scale(tab, {1, 1, 1}, 0.2f).SetLink(tab);
          });
    };
    toggles[i] = toggle;
    c->tabButtons[static_cast<std::size_t>(i)] = nav;
  }
  c->btnHome = toggles[0];
  c->btnSongList = toggles[1];
  c->btnchallenge = toggles[2];
  c->btnSetting = toggles[3];
  return c;
}

// Formats seconds as minutes and seconds: 125 gives "02:05". From 60 minutes on the table no
// longer covers the minutes, so 3600 gives "60:00". The two-digit strings come from the table that
// the first OnSet fills, so that must have run before.
std::string MainMenuController::CountdownText(std::int32_t seconds) const {
  const std::int32_t minutes = seconds / 60;
  // The remainder of a negative number is negative in C++, and the clamp keeps it from indexing
  // outside the table: -5 gives "00:00".
  const std::int32_t rest = std::clamp(seconds % 60, 0, 59);
  const std::string m = minutes >= 0 && minutes < 60 ? int2string[static_cast<std::size_t>(minutes)]
                                                     : std::to_string(minutes);
  return m + ":" + int2string[static_cast<std::size_t>(rest)];
}

void MainMenuController::OnSet(const std::any& /*data*/) {
  // Later showings skip the setup, so the menu is not registered twice and a countdown already
  // running is not hidden.
  if (firstShown_) return;
  firstShown_ = true;
  for (int i = 0; i < 60; ++i) {
    int2string[static_cast<std::size_t>(i)] = (i < 10 ? "0" : "") + std::to_string(i);
  }
  SceneManager* manager = SceneManager::Instance();
  manager->RegisterMenu(this);
  goLifeCountdown->SetActive(false);
}

// Translates a trigger name into a menu state. False means the name is unknown and nothing
// changed; true is returned even if the menu was already in that state.
bool MainMenuController::AnimationTrigger(const std::string& trigger) {
  if (trigger == triggerHideAll) {
    SetMenuState(MainMenuState::HideAll);
  } else if (trigger == triggerShowAll) {
    SetMenuState(MainMenuState::ShowAll);
  } else if (trigger == triggerShowTopBar) {
    SetMenuState(MainMenuState::ShowTopBar);
  } else {
    return false;
  }
  return true;
}

void MainMenuController::Start() {
  btnHome->Set(true, false);
  btnHome->ShowMarks();
}

void MainMenuController::OnEnable() {
  if (lbCrown == nullptr) return;  // still being built
  if (!focusListening_) {
    // The scene manager sets the tabs for the song screens only; the settings tab follows the
    // settings screen gaining focus, however it was opened (a tab, a key, the code).
    focus_ = host::SceneStack::Instance().onSceneFocused.Add([this](const std::string& name) {
      if (name == GetName(Scenes::SettingUI)) ShowTabs(Scenes::SettingUI, false);
    });
    focusListening_ = true;
  }
  Listen(true);
  // Changes made while the menu was disabled were not heard, so the labels are filled here by
  // calling the handler directly. It sets them without pulse or sound.
  OnUserDataChanged(Message(MessageBusType::UserDataChanged));
}

void MainMenuController::OnDestroy() {
  // The pointer is cleared only if it still names this menu, so destroying an old one does not
  // unhook a newer one.
  if (SceneManager::HasInstance() && SceneManager::Instance()->mainMenu == this) {
    SceneManager::Instance()->mainMenu = nullptr;
  }
}

void MainMenuController::OnDisable() {
  // Undoes both subscriptions of OnEnable, so that neither the bus nor the scene stack calls a
  // disabled menu.
  Listen(false);
  if (focusListening_ && host::SceneStack::HasInstance()) {
    host::SceneStack::Instance().onSceneFocused.Remove(focus_);
  }
  focusListening_ = false;
}

void MainMenuController::Listen(bool on) {
  // Repeated calls with the same value do nothing. Without a bus listening_ stays as it was, so a
  // later call can still subscribe.
  if (on == listening_ || !MessageBus::HasInstance()) return;
  MessageBus* bus = MessageBus::Instance();
  // One table serves both directions, so a message type added here is also unsubscribed. It points
  // to the member handlers, giving the bus the same objects each time.
  const std::pair<MessageBusType, MessageHandler*> subs[] = {
      {MessageBusType::TimeLifeCountDown, &countdown_},
      {MessageBusType::LifeChanged, &life_},
      {MessageBusType::DiamondChanged, &diamond_},
      {MessageBusType::UserPlayRecordChanged, &record_},
      {MessageBusType::PlaySongAction, &playSong_},
      {MessageBusType::UserDataChanged, &userData_}};
  for (const auto& [type, handler] : subs) {
    if (on) {
      bus->Subscribe(type, *handler);
    } else {
      bus->Unsubscribe(type, *handler);
    }
  }
  listening_ = on;
}

void MainMenuController::OnUserDataChanged(const Message& /*message*/) {
  PlayerDataService& service = PlayerDataService::Instance();
  PlayerDataModel* player = service.GetPlayerData();
  lbCrown->SetText(std::to_string(player != nullptr ? player->GetTotalCrown() : 0));
  lbLife->SetText(std::to_string(service.GetLife()));
  lbDiamond->SetText(std::to_string(service.GetRuby()));
}

void MainMenuController::OnLifeGenerateTimeCountdown(const Message& message) {
  // The pointer form of any_cast yields null on a type mismatch instead of throwing. The payload
  // must be exactly std::int32_t; a message carrying another integer type is ignored.
  const auto* seconds = std::any_cast<std::int32_t>(&message.data);
  if (seconds == nullptr) return;
  if (*seconds <= 0) {
    goLifeCountdown->SetActive(false);
    return;
  }
  goLifeCountdown->SetActive(true);
  lbLifeCountdown->SetText(CountdownText(*seconds));
}

// Swells the target to 1.35 in 0.15 seconds and shrinks it back in 0.2. Ending the linked tweens
// and resetting the scale first lets a quick second pulse start from normal size.
void MainMenuController::Pulse(host::GameObject* target) {
  host::Tweens().KillLinked(target);
  target->localScale = {1, 1, 1};
  host::Tweens().Scale(target, {1.35f, 1.35f, 1}, 0.15f).SetLink(target).OnComplete([target] {
    host::Tweens().Scale(target, {1, 1, 1}, 0.2f).SetLink(target);
  });
}

void MainMenuController::OnUserLifeChanged(const Message& /*message*/) {
  // This has to be read before the label is overwritten below, as no other copy of the old count
  // is kept.
  const int before = NumberOn(lbLife);
  const int now = PlayerDataService::Instance().GetLife();
  lbLife->SetText(std::to_string(now));
  if (now > before) {
    lastLifeClip = "DiamondEffectInMainMenu";
    Pulse(lifeAnm);
  }
}

void MainMenuController::OnDiamondChanged(const Message& /*message*/) {
  const int before = NumberOn(lbDiamond);
  const int now = PlayerDataService::Instance().GetRuby();
  lbDiamond->SetText(std::to_string(now));
  // Only a gain goes on to the pulse, the sound and the count-up.
  if (now <= before) return;
  lastDiamondClip = "diamond";
  Pulse(diamondAnm);
  if (AudioEffectManager::HasInstance()) AudioEffectManager::Instance()->PlayRubyEffect();
  // The label counts up from the old balance after the icon's pulse.
  lbDiamond->SetText(std::to_string(before));
  // An earlier count-up still running would write its own numbers into the same label.
  countUp_.Kill();
  host::Label* label = lbDiamond;
  // From 100 to 150 the label holds 100 for half a second, shows 125 after one second and 150
  // after one and a half. The link ties the tween to the label's object, since the lambda keeps a
  // bare pointer to it.
  countUp_ = host::Tweens()
                 .FloatFromTo(static_cast<float>(before), static_cast<float>(now), 1.0f,
                              [label](float v) { label->SetText(std::to_string(std::lround(v))); })
                 .SetDelay(0.5f)
                 .SetEase(host::Ease::Linear)
                 .SetLink(&lbDiamond->gameObject());
}

host::Routine MainMenuController::CrownsNextFrame() {
  co_await host::NextFrame{};
  // The menu may have been disabled during the frame of waiting, so the check made before the
  // coroutine started is repeated.
  if (!isActiveAndEnabled()) co_return;
  PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  lbCrown->SetText(std::to_string(player != nullptr ? player->GetTotalCrown() : 0));
}

void MainMenuController::OnUserPlayRecordChanged(const Message& /*message*/) {
  if (isActiveAndEnabled()) StartCoroutine(CrownsNextFrame());
}

void MainMenuController::PlayAnmMinusLifeWhenPlaySong(const Message& /*message*/) {
  // Only the icon moves here; the number itself changes through the LifeChanged message.
  lastLifeClip = "minuslifewhenplaysong";
  Pulse(lifeAnm);
}

// Each handled state sets both bars outright, so any of them can follow any other. A state without
// a case leaves the bars and lastTrigger alone but is still recorded as current.
void MainMenuController::SetMenuState(MainMenuState next) {
  if (next == currentState) return;
  switch (next) {
    case MainMenuState::HideAll:
      lastTrigger = triggerHideAll;
      topBar->SetActive(false);
      bottomBar->SetActive(false);
      break;
    case MainMenuState::ShowTopBar:
      lastTrigger = triggerShowTopBar;
      topBar->SetActive(true);
      bottomBar->SetActive(false);
      break;
    case MainMenuState::ShowAll:
      lastTrigger = triggerShowAll;
      topBar->SetActive(true);
      bottomBar->SetActive(true);
      break;
    default:
      host::Log::Info("Main menu state " + std::to_string(static_cast<int>(next)) +
                      " has no animation");
      break;
  }
  currentState = next;
}

void MainMenuController::SetSonglist(bool isSongList) {
  // The scene is read from the manager at this moment, so the manager's CurrentScene has to be up
  // to date before the call.
  ShowTabs(SceneManager::Instance()->CurrentScene, isSongList);
}

// Lights the tab for the given scene. The song tab follows the flag and not the scene, so a caller
// can light it for any scene it counts as part of the song list.
void MainMenuController::ShowTabs(Scenes current, bool isSongList) {
  btnSongList->Set(isSongList, false);
  btnchallenge->Set(false, false);
  btnchallenge->ShowMarks();
  btnHome->Set(current == Scenes::HomeUI, false);
  btnSetting->Set(current == Scenes::SettingUI, false);
  // The challenge tab was switched off above, so this has to come after that.
  if (current == Scenes::ChallengeListUI) btnchallenge->Set(true, false);
}

void MainMenuController::Update() {
  // Tab walks the bottom tabs (the song list's own tabs take Left and Right).
  if (!host::Input::GetKeyDown(host::Key::Tab) || !bottomBar->activeInHierarchy()) return;
  auto& stack = host::SceneStack::Instance();
  // With a popup open, Tab must not change the screen underneath it.
  if (stack.popupCount() > 0) return;
  const Scenes current = SceneManager::Instance()->CurrentScene;
  // If the current scene has no tab, the walk starts from the home tab's place and tries the song
  // list first.
  int at = 0;
  for (int i = 0; i < 4; ++i) {
    if (tabButtons[static_cast<std::size_t>(i)]->navigateTo == current) at = i;
  }
  // Tries the three other tabs in order, wrapping round: from settings at 3, the first step gives
  // index 0, home. Scenes that are not registered are passed over, and if none is left the key
  // does nothing.
  for (int step = 1; step < 4; ++step) {
    SceneNavigationButton* next = tabButtons[static_cast<std::size_t>((at + step) % 4)];
    if (stack.IsRegistered(GetName(next->navigateTo))) {
      // Going through the button's own click handler makes the key take the same path as a tap on
      // the tab.
      next->OnClick();
      return;
    }
  }
}
