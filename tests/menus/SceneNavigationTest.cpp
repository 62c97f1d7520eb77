// Scene navigation: names, opening screens and the game, menu bars, the result-screen ad,
// loading, tab and pop-up buttons, and the message boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <string>
#include <vector>

#include "host/core/Settings.hpp"
#include "host/input/Input.hpp"
#include "host/physics/Camera.hpp"
#include "host/physics/Screen.hpp"
#include "host/scene/SceneController.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Grid.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISystem.hpp"
#include "menus/MessageBoxController.hpp"
#include "menus/NavigationScenes.hpp"
#include "menus/PopupButton.hpp"
#include "menus/SceneManager.hpp"
#include "menus/SceneNavigationButton.hpp"
#include "tests/menus/FakeProviders.hpp"
#include "tests/support/HostTest.hpp"
#include "util/MessageBus.hpp"

namespace {

using testing_support::HostTest;

// The cases stand on both sides of the limits: 1 and 40 have names, while 0, 41 and -3 fall back
// to InvalidScene. Spelling is part of the contract, since scenes are registered and found by
// these strings; a corrected MutilPlayer or DailyAchivement would no longer match.
TEST(SceneNamesTest, NamesByValueWithInvalidOutsideTheRange) {
  struct Case {
    int value;
    const char* name;
  };
  const Case cases[] = {
      {0, "InvalidScene"},     {41, "InvalidScene"}, {-3, "InvalidScene"},         {1, "SSEmpty"},
      {4, "MainGame"},         {5, "HomeUI"},        {21, "MessageInviteFriends"}, {23, "tutorial"},
      {39, "DailyAchivement"}, {40, "IntroQuest"}};
  for (const Case& c : cases) EXPECT_EQ(SceneNames::GetSceneName(c.value), c.name) << c.value;
  EXPECT_EQ(GetName(Scenes::MutilPlayer), "MutilPlayer");
  // END and ScenesManager are enum values without a scene of their own. ScenesManager still turns
  // up as BeforeScene when the first screen opens.
  EXPECT_EQ(GetName(Scenes::END), "InvalidScene");
  EXPECT_EQ(GetName(Scenes::ScenesManager), "InvalidScene");
}

// The comparison is exact, so "homeui" is not taken for HomeUI, and a name that is not known
// counts as no screen. Pop-ups, the menu and the loading overlay are refused as well.
TEST(SceneNamesTest, ScreensAreToldFromPopupsMenuAndUnknownNames) {
  struct Case {
    const char* name;
    bool screen;
  };
  const Case cases[] = {{"HomeUI", true},
                        {"MainGame", true},
                        {"SSEmpty", true},
                        {"OnBoarding", true},
                        {"LeaderBoardAvatar", true},
                        {"MessageBoxPopup", false},
                        {"MessageInviteFriends", false},
                        {"LivesPopup", false},
                        {"MainMenu", false},
                        {"Loading", false},
                        {"ScenesManager", false},
                        {"Reserved17", false},
                        {"InvalidScene", false},
                        {"homeui", false},
                        {"", false}};
  for (const Case& c : cases) EXPECT_EQ(SceneNames::IsScreen(c.name), c.screen) << c.name;
}

// Stands in for the menu bars and keeps each call in order, so a test can compare the whole
// sequence and notice a repeated or extra call, not just the final state.
struct FakeMenu : IMainMenu {
  void SetMenuState(MainMenuState s) override { states.push_back(s); }
  void SetSonglist(bool on) override { songlist.push_back(on); }
  bool AnimationTrigger(const std::string&) override { return false; }
  std::vector<MainMenuState> states;
  std::vector<bool> songlist;
};

// Provider calls and the PlaySongAction message go into one journal, which lets a test check their
// order relative to each other. The screens are registered without a builder, so what is tested is
// the navigation and not the content of a screen.
class SceneNavigationTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host::Screen::SetSize(540, 960);
    host::Input::Install(engine());
    host::UISystem::Install(engine());
    host::SceneStack::Install(engine());
    MessageBus::Instance();
    auto& stack = host::SceneStack::Instance();
    for (Scenes s : {Scenes::HomeUI, Scenes::SongList, Scenes::SettingUI, Scenes::ResultUI,
                     Scenes::MainGame, Scenes::SplashScreen, Scenes::LeaderBoardAvatar,
                     Scenes::MutilPlayer, Scenes::ChallengeListUI}) {
      stack.Register(GetName(s), host::SceneKind::Screen, nullptr);
    }
    // The kind given here decides how a scene may be opened: LivesPopup serves below as the pop-up
    // that OpenScene has to refuse.
    stack.Register(GetName(Scenes::LivesPopup), host::SceneKind::Popup, nullptr);
    stack.Register(GetName(Scenes::MainMenu), host::SceneKind::Menu, nullptr);
    RegisterNavigationScenes();
    manager = SceneManager::Instance();
    manager->Initialize();
    providers.InstallAll(manager->providers);
    // These hooks are set on the fake after InstallAll, and the tests count on the manager
    // reaching them there. The fake is a fixture member, so it lives through the whole test body.
    providers.logOpenScene = [this](const std::string& n) { journal.push_back("log " + n); };
    providers.playBackgroundMusic = [this](float d) {
      // The cast to int keeps the entry short: 3.0 is recorded as "bg 3", not "bg 3.000000".
      journal.push_back("bg " + std::to_string(static_cast<int>(d)));
    };
    providers.stopBackgroundMusic = [this] { journal.push_back("stop bg"); };
    providers.playGoToGameSound = [this] { journal.push_back("go sound"); };
    providers.playTabChangeSound = [this] { journal.push_back("tab sound"); };
    providers.showFullScreenAd = [this] { journal.push_back("ad"); };
    playSong = [this](const Message&) { journal.push_back("PlaySongAction"); };
    MessageBus::Instance()->Subscribe(MessageBusType::PlaySongAction, playSong);
  }
  void TearDown() override {
    host::Screen::Reset();
    HostTest::TearDown();
  }
  // Clears the journal after opening, so a test sees only what follows. That suits screens that
  // open at once; MainGame opens after a delay, and its log entry would arrive after the clearing.
  void Open(Scenes s) {
    manager->OpenScene(s);
    journal.clear();
  }
  SceneManager* manager = nullptr;
  FakeProviders providers;
  std::vector<std::string> journal;
  MessageHandler playSong;
};

// No frame runs between the call and the checks, so an ordinary screen has to change, start its
// music and be logged within OpenScene itself, in that order.
TEST_F(SceneNavigationTest, OpeningAScreenChangesItAndReportsIt) {
  manager->OpenScene(Scenes::HomeUI, std::string("x"));
  EXPECT_EQ(manager->CurrentScene, Scenes::HomeUI);
  EXPECT_EQ(manager->BeforeScene, Scenes::ScenesManager);
  EXPECT_EQ(host::SceneStack::Instance().currentScreen(), "HomeUI");
  EXPECT_EQ(journal, (std::vector<std::string>{"bg 3", "log HomeUI"}));

  journal.clear();
  manager->OpenScene(Scenes::HomeUI);  // the current screen again: nothing at all
  // Thirty frames would also bring out an opening that was merely postponed.
  Frames(30);
  EXPECT_TRUE(journal.empty());

  manager->OpenScene(Scenes::SplashScreen);  // no music for the splash
  EXPECT_EQ(journal, (std::vector<std::string>{"log SplashScreen"}));
  EXPECT_EQ(manager->BeforeScene, Scenes::HomeUI);
}

// The opening has two stages: the music stops and the sound plays first, and the screen changes
// only once the wait is over. Until then CurrentScene must stay HomeUI, because the player is
// still there.
TEST_F(SceneNavigationTest, TheGameOpensAfterItsSoundAndAnnouncesThePlay) {
  Open(Scenes::HomeUI);
  manager->OpenScene(Scenes::MainGame, std::string("replay"));
  manager->OpenScene(Scenes::MainGame);  // a second tap while waiting changes nothing
  EXPECT_EQ(manager->CurrentScene, Scenes::HomeUI);
  Frames(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"stop bg", "go sound", "PlaySongAction"}));
  // With steps of 0.1 s, two frames make about 0.2 s, still short of the 0.3 s wait. Three more
  // bring it to about 0.5 s, past the end.
  clock().SetVirtualStep(0.1);
  Frames(2);
  EXPECT_EQ(manager->CurrentScene, Scenes::HomeUI);  // 0.3 s have not passed yet
  Frames(3);
  EXPECT_EQ(manager->CurrentScene, Scenes::MainGame);
  EXPECT_EQ(manager->BeforeScene, Scenes::HomeUI);
  EXPECT_EQ(journal.back(), "log MainGame");
  // A count of one shows that the second tap did not queue another opening behind the first.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "log MainGame"), 1);
}

// The scene being left decides whether the play is announced. Six frames of 0.1 s outlast the
// wait, so a late announcement would be caught too.
TEST_F(SceneNavigationTest, TheGameOpenedFromSettingsDoesNotAnnounceThePlay) {
  Open(Scenes::SettingUI);
  manager->OpenScene(Scenes::MainGame);
  clock().SetVirtualStep(0.1);
  Frames(6);
  EXPECT_EQ(manager->CurrentScene, Scenes::MainGame);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "PlaySongAction"), 0);
}

// The third argument asks for the animated way. Listeners hear of the target at once, while
// CurrentScene keeps the old value until the transition is done, within four frames of 0.05 s.
TEST_F(SceneNavigationTest, AnimatedOpeningFiresTheChangeEventFirst) {
  Open(Scenes::HomeUI);
  std::vector<Scenes> changes;
  manager->onSceneChange.Add([&](Scenes s) { changes.push_back(s); });
  manager->OpenScene(Scenes::SongList, {}, true);
  EXPECT_EQ(changes, (std::vector<Scenes>{Scenes::SongList}));
  EXPECT_EQ(manager->CurrentScene, Scenes::HomeUI);
  clock().SetVirtualStep(0.05);
  Frames(4);
  EXPECT_EQ(manager->CurrentScene, Scenes::SongList);
}

// Open empties the journal, so each count covers one visit to ResultUI. Coming from SongList shows
// the ad, and coming from LeaderBoardAvatar does not.
TEST_F(SceneNavigationTest, TheResultScreenAdFollowsTheTutorialFlagAndTheSceneLeft) {
  Open(Scenes::SongList);
  manager->OpenScene(Scenes::ResultUI);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "ad"), 1);

  Open(Scenes::LeaderBoardAvatar);
  manager->OpenScene(Scenes::ResultUI);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "ad"), 0);

  Open(Scenes::HomeUI);
  // A flag of 0 holds back one ad only: the visit itself writes 1, so the next one from the same
  // screen shows the ad again.
  host::Settings::SetInt("OFF_ADS_TUTORIAL", 0);  // a tutorial just ended in a real run
  manager->OpenScene(Scenes::ResultUI);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "ad"), 0);
  // The default passed is 0, so reading 1 proves that the value was really stored.
  EXPECT_EQ(host::Settings::GetInt("OFF_ADS_TUTORIAL", 0), 1);
  Open(Scenes::HomeUI);
  manager->OpenScene(Scenes::ResultUI);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "ad"), 1);
}

// The expected states trace the steps: ResultUI gives ShowTopBar, SongList gives ShowAll, closing
// the pop-up gives ShowAll once more as SongList regains focus, and MainGame gives HideAll. The
// pop-up itself adds nothing.
TEST_F(SceneNavigationTest, MenuBarsFollowTheScreenOnceTheMenuRegistered) {
  FakeMenu menu;
  manager->OpenScene(Scenes::HomeUI);  // before the menu is there: untouched
  EXPECT_TRUE(menu.states.empty());
  manager->LoadMenuFirst();
  manager->RegisterMenu(&menu);
  EXPECT_TRUE(manager->isMenuReady);
  manager->OpenScene(Scenes::ResultUI);
  manager->OpenScene(Scenes::SongList);
  manager->OpenPopup(Scenes::LivesPopup);  // pop-ups leave the bars alone
  manager->CloseScene();                   // SongList gains focus again
  manager->OpenScene(Scenes::MainGame);
  // MainGame hides the bars only when it really opens, so the frames must cover its 0.3 s wait;
  // five steps of 0.1 s do.
  clock().SetVirtualStep(0.1);
  Frames(5);
  EXPECT_EQ(menu.states,
            (std::vector<MainMenuState>{MainMenuState::ShowTopBar, MainMenuState::ShowAll,
                                        MainMenuState::ShowAll, MainMenuState::HideAll}));
  // Regaining focus repeats the bar state but not the song list call, hence a single entry here.
  EXPECT_EQ(menu.songlist, (std::vector<bool>{true}));
  manager->OpenScene(Scenes::HomeUI);
  EXPECT_EQ(menu.songlist.back(), false);
  // Pins the size of the table, so adding or removing a scene there means changing this number
  // too.
  EXPECT_EQ(SceneManager::menuStateByScene.size(), 13u);
}

// A pop-up is logged like a screen but leaves CurrentScene alone. Loading is a counter and not a
// switch: two shows and one hide leave 1, so one caller finishing does not end the loading of
// another.
TEST_F(SceneNavigationTest, PopupsAreReportedAndLoadingIsCounted) {
  Open(Scenes::HomeUI);
  manager->OpenPopup(Scenes::LivesPopup);
  EXPECT_EQ(journal, (std::vector<std::string>{"log LivesPopup"}));
  EXPECT_EQ(manager->CurrentScene, Scenes::HomeUI);
  manager->SetLoadingVisible(true);
  manager->SetLoadingVisible(true);
  manager->SetLoadingVisible(false);
  EXPECT_EQ(host::SceneStack::Instance().loadingCount(), 1);
  manager->SetLoadingVisible(false);
  EXPECT_EQ(host::SceneStack::Instance().loadingCount(), 0);
}

// A screen being shown already reads the change: where the player came from and where they are.
struct WhereFrom : host::SceneController {
  // Copies the manager's values at the moment of showing. They are right only if the manager
  // updates both before it shows the screen; reading them after OpenScene would not reveal a wrong
  // order.
  void OnShown() override {
    current = SceneManager::Instance()->CurrentScene;
    before = SceneManager::Instance()->BeforeScene;
  }
  Scenes current = Scenes::END;
  Scenes before = Scenes::END;
};

TEST_F(SceneNavigationTest, LowerLayersAskOnTheBusAndAShownScreenReadsTheChange) {
  WhereFrom* shown = nullptr;
  // The builder runs when the scene is created and hands its controller out through the captured
  // pointer, which stays null if the scene is never built.
  host::SceneStack::Instance().Register(GetName(Scenes::AchievementListUI), host::SceneKind::Screen,
                                        [&shown](host::GameObject& root) {
                                          shown = root.AddComponent<WhereFrom>();
                                          return shown;
                                        });
  Open(Scenes::HomeUI);
  // The effect is checked without running a frame, so a high-priority message has to be handled
  // inside the call. The payload must hold a Scenes value.
  MessageBus::AnnouceHighPriorityMessage(
      Message(MessageBusType::OpenSceneRequest, std::any(Scenes::AchievementListUI)));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->current, Scenes::AchievementListUI);
  EXPECT_EQ(shown->before, Scenes::HomeUI);
  EXPECT_EQ(host::SceneStack::Instance().currentScreen(), "AchievementListUI");
  // A pop-up asked for as a screen, or a request without a scene, changes nothing.
  MessageBus::AnnouceHighPriorityMessage(
      Message(MessageBusType::OpenSceneRequest, std::any(Scenes::LivesPopup)));
  // A request with no payload is logged as an error, and the current and previous scenes keep
  // their values.
  MessageBus::AnnouceHighPriorityMessage(Message(MessageBusType::OpenSceneRequest));
  EXPECT_EQ(manager->CurrentScene, Scenes::AchievementListUI);
  EXPECT_EQ(manager->BeforeScene, Scenes::HomeUI);
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "without naming one"));
  // The loading overlay, asked for by a service.
  MessageBus::AnnouceHighPriorityMessage(Message(MessageBusType::LoadingOverlayRequest, true));
  EXPECT_EQ(host::SceneStack::Instance().loadingCount(), 1);
  MessageBus::AnnouceHighPriorityMessage(Message(MessageBusType::LoadingOverlayRequest, false));
  EXPECT_EQ(host::SceneStack::Instance().loadingCount(), 0);
}

// DailyLeaderBoard has a valid name but is not registered in this fixture. The failed opening must
// not move CurrentScene on, or the manager and the scene stack would disagree about where the
// player is.
TEST_F(SceneNavigationTest, UnknownScreensLeaveTheCurrentOneInPlace) {
  Open(Scenes::HomeUI);
  manager->OpenScene(Scenes::DailyLeaderBoard);
  EXPECT_EQ(manager->CurrentScene, Scenes::HomeUI);
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "DailyLeaderBoard"));
}

// Two screens are opened first so that BeforeScene holds a value of its own, SongList, and any
// change to it would show.
TEST_F(SceneNavigationTest, APopupOpenedAsAScreenChangesNothing) {
  Open(Scenes::SongList);
  Open(Scenes::HomeUI);
  // Both ways of opening are tried because the animated one changes the screen later; the 30
  // frames give that delayed part time to run.
  for (bool animated : {false, true}) {
    journal.clear();
    manager->OpenScene(Scenes::LivesPopup, {}, animated);
    Frames(30);
    EXPECT_EQ(manager->CurrentScene, Scenes::HomeUI) << animated;
    EXPECT_EQ(manager->BeforeScene, Scenes::SongList) << animated;
    EXPECT_EQ(host::SceneStack::Instance().currentScreen(), "HomeUI") << animated;
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "log LivesPopup"), 0) << animated;
    EXPECT_TRUE(log.Contains(host::LogLevel::Error, "LivesPopup is not a screen")) << animated;
  }
  // The screen it stayed on can still be left normally.
  manager->OpenScene(Scenes::SettingUI);
  EXPECT_EQ(manager->CurrentScene, Scenes::SettingUI);
  EXPECT_EQ(manager->BeforeScene, Scenes::HomeUI);
}

// On ResultUI a click neither plays the sound nor navigates. On HomeUI the sound comes at once and
// the screen follows within three frames of 0.1 s.
TEST_F(SceneNavigationTest, TabButtonsAreIgnoredDuringASongAndPulseWhileSelected) {
  auto* go = world().CreateObject("tab");
  auto* toggle = go->AddComponent<host::Toggle>();
  auto* tab = go->AddComponent<SceneNavigationButton>();
  tab->toggleMenu = toggle;
  tab->navigateTo = Scenes::SongList;
  int pulses = 0;
  tab->effectClickMenu = [&] { ++pulses; };

  Open(Scenes::ResultUI);
  tab->OnClick();
  Frames(10);
  EXPECT_EQ(manager->CurrentScene, Scenes::ResultUI);
  EXPECT_TRUE(journal.empty());

  Open(Scenes::HomeUI);
  tab->OnClick();
  EXPECT_EQ(journal.front(), "tab sound");
  clock().SetVirtualStep(0.1);
  Frames(3);
  EXPECT_EQ(manager->CurrentScene, Scenes::SongList);

  toggle->Set(true);
  clock().SetVirtualStep(0.25);
  Frames(100);  // 25 s: a pulse every 10 s of game time while the tab is on
  EXPECT_EQ(pulses, 2);
  toggle->Set(false);
  // Another 80 frames of 0.25 s make 20 s, enough for two more pulses if the tab were still on.
  Frames(80);
  EXPECT_EQ(pulses, 2);
}

// The button picks the way of opening from its target: LivesPopup goes on top of the screen, while
// LeaderBoardAvatar replaces the screen.
TEST_F(SceneNavigationTest, PopupButtonsOpenPopupsOrTheAvatarBoardScreen) {
  auto* go = world().CreateObject("button");
  auto* button = go->AddComponent<PopupButton>();
  Open(Scenes::HomeUI);
  button->popupScene = Scenes::LivesPopup;
  button->OpenSpecifiedPopup();
  EXPECT_EQ(host::SceneStack::Instance().topScene(), "LivesPopup");
  button->popupScene = Scenes::LeaderBoardAvatar;
  button->OpenSpecifiedPopup();
  EXPECT_EQ(manager->CurrentScene, Scenes::LeaderBoardAvatar);
  Open(Scenes::MutilPlayer);
  button->popupScene = Scenes::LivesPopup;
  button->OpenSpecifiedPopup();
  // On MutilPlayer the button does nothing. Zero also means that the LivesPopup opened in the
  // first step went away when the screen changed.
  EXPECT_EQ(host::SceneStack::Instance().popupCount(), 0);
}

class MessageBoxTest : public SceneNavigationTest {
 protected:
  // The cast is unchecked, so the message box must have been opened before the result is used.
  MessageBoxController* Box() {
    return static_cast<MessageBoxController*>(host::SceneStack::Instance().Find("MessageBoxPopup"));
  }
};

// The box pointer is fetched once and used across several openings, so the test depends on the
// closed pop-up being kept and used again.
TEST_F(MessageBoxTest, ButtonsShowByTheirTextsAndSitCentredOrSideBySide) {
  Open(Scenes::HomeUI);
  manager->OpenPopup(Scenes::MessageBoxPopup, MessageBoxDataModel("Buy?", "Yes", {}, "No", {}));
  MessageBoxController* box = Box();
  EXPECT_EQ(box->messageLabel->text(), "Buy?");
  EXPECT_TRUE(box->yesButton->gameObject().activeSelf());
  EXPECT_TRUE(box->noButton->gameObject().activeSelf());
  // x is measured from the centre: with two buttons, Yes stands to the left and No to the right.
  EXPECT_LT(box->yesButton->gameObject().localPosition.x, 0.0f);
  EXPECT_GT(box->noButton->gameObject().localPosition.x, 0.0f);
  EXPECT_EQ(box->yesLabel->text(), "Yes");

  manager->CloseScene();
  // The model may also come in a shared pointer instead of by value. Here No is hidden although it
  // has an action, and the lone Yes moves to x = 0.
  manager->OpenPopup(Scenes::MessageBoxPopup, std::make_shared<MessageBoxDataModel>(
                                                  "Done", "OK", [] {}, "", [] {}));
  EXPECT_FALSE(box->noButton->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(box->yesButton->gameObject().localPosition.x, 0.0f);

  manager->CloseScene();
  manager->OpenPopup(Scenes::MessageBoxPopup, MessageBoxDataModel("Wait", {}));
  EXPECT_FALSE(box->yesButton->gameObject().activeSelf());
  EXPECT_FALSE(box->noButton->gameObject().activeSelf());
  // No button and the back key does nothing: only code closes it.
  host::Input::InjectKey(host::Key::Escape, true);
  Frames(2);
  EXPECT_EQ(host::SceneStack::Instance().topScene(), "MessageBoxPopup");

  // Data of another kind shows nothing new.
  manager->OpenPopup(Scenes::MessageBoxPopup, std::string("not a model"));
  EXPECT_EQ(box->messageLabel->text(), "Wait");
  // The label keeps its old text, but the stored model is emptied, so the box no longer holds the
  // actions of the previous message.
  EXPECT_FALSE(box->data.has_value());
}

// Yes is pressed through a real touch, to cover the path from input to button; No is called
// directly, as only its action and the closing matter there.
TEST_F(MessageBoxTest, YesAndNoRunTheirActionThenClose) {
  Open(Scenes::HomeUI);
  manager->OpenPopup(Scenes::MessageBoxPopup,
                     MessageBoxDataModel(
                         "Retry?", "Yes", [this] { journal.push_back("yes"); }, "No",
                         [this] { journal.push_back("no"); }));
  // Drops the log entry made by opening the pop-up, so that "yes" alone is expected below.
  journal.clear();
  // Tap the yes button through the interface.
  Frames(20);  // let the pop-up fade in
  host::Button* yes = Box()->yesButton;
  const host::WorldRect r =
      static_cast<host::Widget*>(yes->gameObject().GetComponent<host::Widget>())->worldRect();
  auto* cam = host::SceneStack::Instance().uiRoot()->GetComponent<host::Camera>();
  // Touches are given in screen points, so the centre of the button's world rectangle is converted
  // by the camera of the interface root.
  const host::Vec3 p = cam->WorldToScreenPoint({(r.xMin + r.xMax) / 2, (r.yMin + r.yMax) / 2, 0});
  // Press and release fall on the same point with a frame between them, so the interface sees them
  // as two separate events and takes them for a click.
  host::Input::InjectTouchBegin(0, {p.x, p.y});
  Frames(1);
  host::Input::InjectTouchEnd(0, {p.x, p.y});
  Frames(2);
  EXPECT_EQ(journal, (std::vector<std::string>{"yes"}));
  EXPECT_EQ(host::SceneStack::Instance().topScene(), "HomeUI");

  manager->OpenPopup(
      Scenes::MessageBoxPopup,
      MessageBoxDataModel("Retry?", "Yes", {}, "No", [this] { journal.push_back("no"); }));
  Box()->OnNoButtonClicked();
  EXPECT_EQ(journal.back(), "no");
  // Checked without running a frame: the box has to leave the stack as part of the click itself.
  EXPECT_EQ(host::SceneStack::Instance().popupCount(), 0);
  Box()->OnYesButtonClicked();  // no action set: just closes (nothing left to close)
}

// Unlike the message box, Close here runs the action and leaves the notice up, so calling it twice
// counts 2. The Escape key does not remove it either.
TEST_F(MessageBoxTest, TheNoticeRunsItsActionAndStaysOpen) {
  Open(Scenes::SplashScreen);
  int confirmed = 0;
  manager->OpenPopup(Scenes::MessageInviteFriends,
                     MessageBoxDataModel("Update now", [&] { ++confirmed; }));
  auto* notice =
      static_cast<MessageInviteFriends*>(host::SceneStack::Instance().Find("MessageInviteFriends"));
  EXPECT_EQ(notice->titleLabel->text(), "Update now");
  notice->Close();
  notice->Close();
  EXPECT_EQ(confirmed, 2);
  EXPECT_EQ(host::SceneStack::Instance().topScene(), "MessageInviteFriends");
  host::Input::InjectKey(host::Key::Escape, true);
  Frames(2);
  EXPECT_EQ(host::SceneStack::Instance().topScene(), "MessageInviteFriends");
}

}  // namespace
