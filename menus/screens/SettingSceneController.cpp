// The settings screen's layout and handlers.
#include "menus/screens/SettingSceneController.hpp"

#include "analytics/AnalyticsHelper.hpp"
#include "audio/AudioEffectManager.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Settings.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Grid.hpp"
#include "host/ui/KeyboardNavigator.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"
#include "menus/SceneManager.hpp"
#include "menus/screens/MenuLayout.hpp"
#include "menus/screens/QuitPrompt.hpp"
#include "online/GlobalService.hpp"
#include "startup/ConfigManager.hpp"

namespace {
using host::ui::Create;
// Low enough that all nine shown rows fit between the title and the bottom bar's banner.
constexpr host::Vec2 kButton{460, 50};
// Lays out the settings rows in a one-column grid and turns each press into an action on the
// audio, the settings, a pop-up or another scene. Build makes the widgets and ties them to the
// handlers. OnShown then brings the music switch in line with the audio manager and starts
// listening for login, logout, language and scene changes, which OnHidden stops.
// CheckLoginFacebook decides which rows stay hidden, and runs again at each of those bus messages.
constexpr float kRowGap = 6.0f;
// The calibration screen (registered by the calibration library under this name).
constexpr const char* kTimingScreen = "CalibrationUI";
}  // namespace

host::SceneController* SettingSceneController::Build(host::GameObject& root) {
  host::UiKit::Backdrop(root);
  auto* c = root.AddComponent<SettingSceneController>();
  host::Widget* page = MenuLayout::Page(root);
  host::UiKit::Key(&page->gameObject(), "Title", "menu_tab_settings", {0, 0}, 36, {500, 50})
      ->AnchorPoint({0.5f, 1.0f}, {0, -30});
  auto* gridWidget = Create<host::Widget>(&page->gameObject(), "Buttons");
  // Room for nine rows of 50 + 6 = 56 units, 504 in all; the grid's cell height below must use the
  // same sum, or the rows no longer fit this box.
  gridWidget->size = {kButton.x, 9 * (kButton.y + kRowGap)};
  gridWidget->AnchorPoint({0.5f, 0.5f}, {0, -6});
  host::GameObject* g = &gridWidget->gameObject();
  c->grid = g->AddComponent<host::Grid>();
  c->grid->cellWidth = kButton.x;
  c->grid->cellHeight = kButton.y + kRowGap;
  c->grid->maxPerLine = 1;

  // The music switch: a row with a knob that is lit while the music is on.
  auto* soundFace = host::UiKit::Rounded(g, "Sound", {0, 0}, kButton, host::UiKit::kCard, 38);
  host::UiKit::Key(&soundFace->gameObject(), "Label", "menu_sound", {-60, 0}, 28, {300, 50})
      ->align = host::HAlign::Left;
  auto* track = host::UiKit::Rounded(&soundFace->gameObject(), "Track", {170, 0}, {90, 44},
                                     host::UiKit::kOff, 22);
  // The track and the knobs ignore the pointer, so a click anywhere on the row reaches its face,
  // which carries the toggle.
  track->raycastTarget = false;
  auto* knobOn =
      host::UiKit::Rounded(&track->gameObject(), "On", {0, 0}, {90, 44}, host::UiKit::kGreen, 22);
  knobOn->raycastTarget = false;
  host::UiKit::Rounded(&knobOn->gameObject(), "Knob", {23, 0}, {38, 38}, host::Color::White(), 19)
      ->raycastTarget = false;
  auto* knobOff = host::UiKit::Rounded(&track->gameObject(), "Off", {-23, 0}, {38, 38},
                                       host::Color::White(), 19);
  knobOff->raycastTarget = false;
  c->soundToggle = soundFace->gameObject().AddComponent<host::Toggle>();
  // The lit track with its knob at the right is the "on" mark, the lone knob at the left the "off"
  // mark; the grey track under both stays visible.
  c->soundToggle->checkmark = &knobOn->gameObject();
  c->soundToggle->offMark = &knobOff->gameObject();
  c->soundToggle->Set(true, false);
  c->soundToggle->ShowMarks();
  // Added after the first Set, so giving the switch its starting state cannot reach the handler
  // and change the sound.
  c->soundToggle->onValueChanged.Add([c](bool on) { c->OnSoundTogglePressed(on); });

  // Each pill is made at {0, 0}, since the grid gives the rows their places.
  auto pill = [g](const char* name, const char* key, host::Color colour) {
    return host::UiKit::Pill(g, name, key, {0, 0}, kButton, colour, true);
  };
  c->languageButton = pill("Language", "menu_language", host::UiKit::kAccent);
  c->feedbackButton = pill("Feedback", "menu_feedback", host::UiKit::kAccent);
  c->requestButton = pill("Request", "menu_request", host::UiKit::kAccent);
  c->tutorialButton = pill("Tutorial", "menu_tutorial", host::UiKit::kGreen);
  c->fanPageButton = pill("FanPage", "menu_fanpage", {0.36f, 0.40f, 0.75f, 1.0f});
  c->inviteButton = pill("Invite", "menu_invite", {0.36f, 0.40f, 0.75f, 1.0f});
  // Kept as a game object, not a button: it gets no click handler and CheckLoginFacebook only
  // hides it.
  c->FacebookButton = &pill("Facebook", "menu_invite", {0.25f, 0.35f, 0.65f, 1.0f})->gameObject();
  // The offset calibration, key bindings and display options (calibration/'s screens).
  c->timingButton = pill("Timing", "menu_timing", host::UiKit::kAccent);
  c->quitButton = pill("Quit", "menu_quit", {0.55f, 0.57f, 0.62f, 1.0f});
  c->quitButton->onClick.Add([] { QuitPrompt::Ask(); });
  c->languageButton->onClick.Add([c] { c->OnChooseLanuageClicked(); });
  c->feedbackButton->onClick.Add([c] { c->OnFeedbackButtonClicked(); });
  c->requestButton->onClick.Add([c] { c->OnRequestButtonClicked(); });
  c->tutorialButton->onClick.Add([c] { c->OnTutorialClicked(); });
  c->timingButton->onClick.Add([] {
    // A screen of our own name, outside the scene list; it has its own Back, so no bars.
    SceneManager::Instance()->OpenScreen(kTimingScreen, MainMenuState::HideAll);
  });
  c->fanPageButton->onClick.Add([c] { c->LikeFanpage(); });
  c->inviteButton->onClick.Add([c] { c->OnInviteFriend(); });

  c->keys = root.AddComponent<host::KeyboardNavigator>();
  // Without this test the screen would go on taking keys while a pop-up, such as the quit
  // question, lies over it.
  c->keys->hasKeys = [c] { return host::SceneStack::Instance().Top() == c; };
  c->keys->items = {&soundFace->gameObject(),         &c->languageButton->gameObject(),
                    &c->feedbackButton->gameObject(), &c->requestButton->gameObject(),
                    &c->tutorialButton->gameObject(), &c->fanPageButton->gameObject(),
                    &c->inviteButton->gameObject(),   &c->timingButton->gameObject(),
                    &c->quitButton->gameObject()};
  return c;
}

void SettingSceneController::OnShown() {
  if (AudioEffectManager::HasInstance()) {
    // The audio manager holds "mute" and the switch shows "music on", hence the negation; it is
    // read at each showing because the value may have changed since the last one.
    soundToggle->Set(!AudioEffectManager::Instance()->mute, false);
  }
  grid->Reposition();
  lastTrigger = "showtoleft";
  Listen(true);
  // Comes last and lays the grid out again, now without the rows it hides.
  CheckLoginFacebook();
}

void SettingSceneController::OnHidden() {
  Listen(false);
}

// Adds or removes all of the screen's listeners together. Calls that would not change the state
// return at once, so a second OnShown does not subscribe twice. When there is no message bus
// nothing is added and listening_ stays false, so the next showing tries again.
void SettingSceneController::Listen(bool on) {
  if (on == listening_ || !MessageBus::HasInstance()) return;
  MessageBus* bus = MessageBus::Instance();
  SceneManager* manager = SceneManager::Instance();
  for (MessageBusType type : {MessageBusType::LogedintoServer, MessageBusType::LogedOutServer,
                              MessageBusType::LanguageChanged}) {
    if (on) {
      // Subscribe and Unsubscribe are given the same member, login_, so that what is removed is
      // what was added.
      bus->Subscribe(type, login_);
    } else {
      bus->Unsubscribe(type, login_);
    }
  }
  if (on) {
    // The id is the only way to take this lambda out again; it captures the controller, so it must
    // not stay registered after the controller is gone.
    sceneChange_ = manager->onSceneChange.Add([this](Scenes s) { OnSceneChange(s); });
  } else {
    manager->onSceneChange.Remove(sceneChange_);
  }
  listening_ = on;
}

void SettingSceneController::OnSceneChange(Scenes /*scene*/) {
  lastTrigger = "hidetoright";
}

void SettingSceneController::CheckLoginFacebook() {
  // Hiding is repeated here at each call, so no login, logout or language message can bring these
  // rows back.
  FacebookButton->SetActive(false);
  // There is no social network to invite friends from: a button that leads nowhere is not shown.
  inviteButton->gameObject().SetActive(false);
  grid->Reposition();
}

// `value` is true while the music is on, and both the log entry and the audio manager want the
// opposite: switching off gives "Mute sound: True" and MuteBGSound(true).
void SettingSceneController::OnSoundTogglePressed(bool value) {
  // The std::string is needed, because two plain character pointers cannot be joined with +.
  AnalyticsHelper::Instance()->LogClickItem(std::string("Mute sound: ") +
                                            (value ? "False" : "True"));
  if (AudioEffectManager::HasInstance()) AudioEffectManager::Instance()->MuteBGSound(!value);
}

void SettingSceneController::OnChooseLanuageClicked() {
  AnalyticsHelper::Instance()->LogClickItem("ChooseLanguage");
  SceneManager::Instance()->OpenPopup(Scenes::ChooseLanguagePopUp);
}

void SettingSceneController::OnFeedbackButtonClicked() {
  AnalyticsHelper::Instance()->LogClickItem("Feedback in SETTING");
  host::Localization& loc = host::Localization::Instance();
  // Filled anew at each press, so the form's texts follow a language changed since the last time.
  // The closing word, "UserFeedback" here and "SongRequest" in the request handler, tells the two
  // uses of the one pop-up apart.
  feedback = FeedbackDataModel{loc.Get("58"), loc.Get("59"), loc.Get("62"), "UserFeedback"};
  SceneManager::Instance()->OpenPopup(Scenes::FeedbackPopup, *feedback);
}

void SettingSceneController::OnRequestButtonClicked() {
  AnalyticsHelper::Instance()->LogClickItem("Request in SETTING");
  host::Localization& loc = host::Localization::Instance();
  requestSong =
      FeedbackDataModel{loc.Get("pu_requestsong_title"), loc.Get("pu_requestsong_subject"),
                        loc.Get("pu_requestsong_btn"), "SongRequest"};
  SceneManager::Instance()->OpenPopup(Scenes::FeedbackPopup, *requestSong);
}

// Starts the first configured song as a tutorial. The game mode, the button function and the
// current song are shared state outside this screen, so they are set before the main game scene is
// opened.
void SettingSceneController::OnTutorialClicked() {
  host::Settings::SetInt("tutorial2", 1);
  // Saved before the scene changes, so the flag is kept even if the run is cut short.
  host::Settings::Save();
  AnalyticsHelper::Instance()->LogTutorialInSettingScene();
  TessaroGameplayData& gameplay = TessaroGameplayData::Instance();
  gameplay.gameMode = GameMode::TUTORIAL;
  gameplay.btnFunc = BtnFunc::Tutorial;
  GlobalService::Instance()->SetCurrentSongPlay(ConfigManager::Instance().FirstSong());
  SceneManager::Instance()->OpenScene(Scenes::MainGame, {}, false);
}

void SettingSceneController::LikeFanpage() {
  AnalyticsHelper::Instance()->LogButtonClick("LikeFanpage", "LikeFanpageClicked");
  host::Log::Info("Open fanpage here");
  // The address comes from the game's configuration at the moment of the press, not from a
  // constant here.
  host::Platform::OpenURL(ConfigManager::Instance().GameConfigs().FAN_PAGE_URL);
}

void SettingSceneController::OnInviteFriend() {
  // Only counted: there is no social network to invite from.
  ++inviteTaps;
  AnalyticsHelper::Instance()->LogFBInviteClick(true);
}

void SettingSceneController::OnKeyBack() {
  SceneManager::Instance()->OpenScene(Scenes::HomeUI, {}, true);
}
