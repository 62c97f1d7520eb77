// The home screen and the main menu: rows, tips, the free-diamonds hook, the top players (from
// a loopback stand-in of the server, and kept offline), the top bar driven by the message bus,
// the tabs, the inbox, and the keyboard from home to a started song.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>

#include "host/core/Settings.hpp"
#include "host/ui/KeyboardNavigator.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/ScrollView.hpp"
#include "host/ui/UISprite.hpp"
#include "menus/MessageBoxController.hpp"
#include "menus/SceneNavigationButton.hpp"
#include "menus/screens/HomeSceneController.hpp"
#include "menus/screens/InboxController.hpp"
#include "menus/screens/LastPlayItem.hpp"
#include "menus/screens/LeaderBoardHomeItem.hpp"
#include "menus/screens/MainMenuController.hpp"
#include "menus/screens/NotificationsPopup.hpp"
#include "online/GlobalService.hpp"
#include "online/ParseClient.hpp"
#include "results/AchivementInHomeItem.hpp"
#include "results/LevelInMainMenu.hpp"
#include "tests/menus/MenuTestSupport.hpp"
#include "tests/online/OnlineTestSupport.hpp"
#include "tests/support/TestWebServer.hpp"
#include "util/DoOnMainThread.hpp"

namespace {

using menus_test::MenuTest;

// Drives the real menu and screens frame by frame and checks what their labels, buttons and rows
// show. SetUp loads the main menu over the test configuration, then each test opens the home
// screen or posts on the message bus, runs some frames and looks at the public fields of the
// screen. Changes reach the screen on later frames, so a check made without Frames in between sees
// the state before the message is handled. The player data, settings, configuration and scene
// manager are shared with the code under test, so values a screen reads while opening must be set
// before OpenScreen.
class HomeTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    host::Settings::SetInt("QuestIntro", 0);
    ConfigManager::Instance().GameConfigs().enableTips = true;
    ConfigManager::Instance().GameConfigs().tipsKey = {"203", "204"};
    manager->LoadMenuFirst();
    Frames(1);
    // The cast gives null if the stack holds no menu of this type, which is why several tests
    // assert `menu` before using it.
    menu = dynamic_cast<MainMenuController*>(host::SceneStack::Instance().menu());
  }
  MainMenuController* menu = nullptr;
};

TEST_F(HomeTest, RowsNumberHotThenNewSongsAndTheCardOffersTheLastPlayedSong) {
  // Set before the screen opens, because the card picks its song while opening.
  player().last_song_played_id = 4;
  auto* home = OpenScreen<HomeSceneController>(Scenes::HomeUI);
  ASSERT_NE(home, nullptr);
  ASSERT_EQ(home->listHotSongItems.size(), 2u);
  ASSERT_EQ(home->listNewSongItems.size(), 2u);
  EXPECT_EQ(home->listHotSongItems[0]->model->id, 1);
  EXPECT_EQ(home->listHotSongItems[1]->model->id, 5);
  EXPECT_EQ(home->listNewSongItems[0]->Index(), 3) << "new songs follow the hot ones";
  EXPECT_EQ(home->itemLastPlay->Model()->id, 4);
  EXPECT_TRUE(home->TipsObj->activeSelf());
  // Two tip keys are configured, so either text is right.
  const std::string tip = home->lbTips->text();
  EXPECT_TRUE(tip == "Tip one" || tip == "Tip two") << tip;
  EXPECT_EQ(home->lblDiamondReward->text(), "x?") << "videoAdsRewardRuby 0 keeps the text";
  // The results screens' widgets have their places: the day's quest and the level.
  ASSERT_NE(home->questWidget, nullptr);
  EXPECT_EQ(home->questWidget->gameObject().parent(), home->questSlot);
  ASSERT_NE(menu->level, nullptr);
  EXPECT_EQ(menu->level->levelLabel->text(), "1");
}

TEST_F(HomeTest, WithoutHotSongsTheNewSongsAreNumberedFromOne) {
  // Replaces the song list with one that has no hot song. Only song 2 is marked NEW, so it makes
  // the single row, and its number starts at 1 instead of following hot rows.
  menus_test::LoadSongs({{1, "A", "X", 1, 0, "NORMAL", 1}, {2, "B", "Y", 1, 0, "NEW", 1}});
  auto* home = OpenScreen<HomeSceneController>(Scenes::HomeUI);
  ASSERT_NE(home, nullptr);
  EXPECT_TRUE(home->listHotSongItems.empty());
  ASSERT_EQ(home->listNewSongItems.size(), 1u);
  EXPECT_EQ(home->listNewSongItems[0]->Index(), 1);
}

TEST_F(HomeTest, TwoQuickTapsStartOneSongAndComingBackAllowsTheNext) {
  auto* home = OpenScreen<HomeSceneController>(Scenes::HomeUI);
  ASSERT_NE(home, nullptr);
  // No frame runs between the two clicks, so the second arrives while the first start is still
  // under way. Song 6, from the first click, must win over song 1.
  home->listNewSongItems[1]->btnPlaySong->Click();
  home->listHotSongItems[0]->btnPlaySong->Click();
  Frames(30);
  EXPECT_EQ(manager->CurrentScene, Scenes::MainGame);
  EXPECT_EQ(GlobalService::Instance()->CurrentSongPlay()->id, 6);
  EXPECT_EQ(menu->lastTrigger, "hideall");
  manager->OpenScene(Scenes::HomeUI);
  Frames(2);
  // The flag that lets a row's click through must be up again after the return, or no further song
  // could be started from this screen.
  EXPECT_TRUE(home->shouldProcessSongItemClick);
  EXPECT_EQ(menu->lastTrigger, "showall");
}

TEST_F(HomeTest, TopPlayersComeFromTheServerAndTheKeptListShowsWithoutIt) {
  using Row = std::tuple<std::string, std::string, std::string, bool>;  // place, name, crowns, me
  // Hidden items remain in listTopItems, so only the active ones count as rows.
  const auto rows = [](HomeSceneController* home) {
    std::vector<Row> out;
    for (LeaderBoardHomeItem* item : home->listTopItems) {
      if (!item->gameObject().activeSelf()) continue;
      out.emplace_back(item->lblIndex->text(), item->lblName->text(), item->lblCrown->text(),
                       item->isMe);
    }
    return out;
  };
  // Looks at the whole hierarchy, so a label hidden through its parent counts as not shown.
  const auto statusShown = [](HomeSceneController* home) {
    return home->lblTopStatus->gameObject().activeInHierarchy();
  };
  DoOnMainThread::Ensure();  // as start-up makes it: answers reach the screen through it
  // No server and nothing kept: the line saying when the list comes, no rows.
  auto* home = OpenScreen<HomeSceneController>(Scenes::HomeUI);
  ASSERT_NE(home, nullptr);
  EXPECT_TRUE(rows(home).empty());
  EXPECT_TRUE(statusShown(home));
  EXPECT_EQ(home->lblTopStatus->key(), "menu_top_offline");

  // The server's list: its order, and the player's own row (by social id) stands out.
  PlayerDataService::Instance().GetPlayerData()->facebook_id = "fb-me";
  testing_support::TestWebServer server(dataDir);
  // The sign-up call gets a session token, as a Parse server would answer it.
  server.OnPost("/parse/users", [](const std::string&, const std::map<std::string, std::string>&) {
    return testing_support::TestWebServer::PostAnswer{201, R"({"sessionToken":"r:t"})"};
  });
  // The rows differ on purpose: "Me" has no star count, and "Bo" has no social id and a crown
  // count of 1e12, far beyond 32 bits.
  server.ServeBytes("/parse/classes/_User",
                    R"({"results":[{"fbUsername":"Ana","facebook_id":"fb-ana","totalCrown":9,)"
                    R"("totalStar":3},{"fbUsername":"Me","facebook_id":"fb-me","totalCrown":4},)"
                    R"({"fbUsername":"Bo","totalCrown":1e12}]})");
  ParseClient::Instance().Configure(ServerSettings{server.BaseUrl() + "parse", "app", "key", 5});
  // Leaving and coming back makes the home screen ask for the list again, now with a server
  // configured.
  manager->OpenScene(Scenes::SongList);
  Frames(2);
  manager->OpenScene(Scenes::HomeUI);
  ASSERT_TRUE(online_test::FramesUntil([&] { return rows(home).size() == 3; }));
  // Places follow the server's order and are not sorted again here: Bo stays third with the
  // largest count. That count is held at 2147483647, the largest std::int32_t, instead of wrapping
  // to some other number.
  const std::vector<Row> fromServer{
      {"1", "Ana", "9", false}, {"2", "Me", "4", true}, {"3", "Bo", "2147483647", false}};
  EXPECT_EQ(rows(home), fromServer);
  EXPECT_FALSE(statusShown(home));
  EXPECT_EQ(home->listTopItems[1]->background->color, LeaderBoardHomeItem::clDefault);
  EXPECT_EQ(home->listTopItems[1]->lblCrown->color, host::Color::White());
  EXPECT_NE(home->listTopItems[0]->background->color, LeaderBoardHomeItem::clDefault);
  // Equal red and green, with red below 0.2, is taken as near black without fixing the exact
  // shade.
  EXPECT_EQ(home->listTopItems[0]->lblCrown->color.r, home->listTopItems[0]->lblCrown->color.g);
  EXPECT_LT(home->listTopItems[0]->lblCrown->color.r, 0.2f) << "black numbers on other rows";
  // Laid out one under the other, inside the table.
  EXPECT_GT(home->listTopItems[0]->gameObject().localPosition.y,
            home->listTopItems[1]->gameObject().localPosition.y);

  // The server gone: the kept list, as it was, after the query's repeats.
  server.AnswerStatus("/parse/classes/_User", 503);
  manager->OpenScene(Scenes::SongList);
  Frames(2);
  manager->OpenScene(Scenes::HomeUI);
  // Waits on the server's request count and not on the rows, which look the same before and after
  // the failure. The five frames after it let the last failed answer reach the screen.
  ASSERT_TRUE(
      online_test::FramesUntil([&] { return server.RequestCount("/parse/classes/_User") == 5; }));
  Frames(5);
  EXPECT_EQ(rows(home), fromServer);
  EXPECT_EQ(GlobalService::Instance()->topStatus, "internet problem");

  // The server answers an empty list: no rows, and the line says nobody is ranked yet.
  server.Clear("/parse/classes/_User");
  // An empty list is a successful answer, so it replaces the kept rows, while the 503 above left
  // them standing. The status key tells the two cases apart: "menu_top_none" here,
  // "menu_top_offline" when no list could be had.
  server.ServeBytes("/parse/classes/_User", R"({"results":[]})");
  manager->OpenScene(Scenes::SongList);
  Frames(2);
  manager->OpenScene(Scenes::HomeUI);
  ASSERT_TRUE(online_test::FramesUntil([&] { return rows(home).empty(); }));
  EXPECT_TRUE(statusShown(home));
  EXPECT_EQ(home->lblTopStatus->key(), "menu_top_none");
}

TEST_F(HomeTest, FreeDiamondsGoThroughTheRewardVideoHook) {
  // Must come before the screen opens, since the label is checked straight after and reads "x5"
  // from this value.
  ConfigManager::Instance().GameConfigs().videoAdsRewardRuby = 5;
  int videos = 0;
  auto* home = OpenScreen<HomeSceneController>(Scenes::HomeUI);
  EXPECT_EQ(home->lblDiamondReward->text(), "x5");
  home->freeDiamonds->Click();  // no hook yet: nothing happens, and nothing breaks
  int rewardType = -1;
  manager->services.showRewardVideo = [&videos, &rewardType](int type) {
    ++videos;
    rewardType = type;
  };
  home->freeDiamonds->Click();
  // Only the second click counts, because the hook was empty during the first.
  EXPECT_EQ(videos, 1);
  EXPECT_EQ(rewardType, 1) << "a video that pays diamonds";
}

TEST_F(HomeTest, PullingTheListDownGrowsTheCover) {
  auto* home = OpenScreen<HomeSceneController>(Scenes::HomeUI);
  // The cover grows by the scale while the title shrinks by it: 1 + 0.25 = 1.25 and 1 - 0.25 =
  // 0.75.
  home->itemLastPlay->ApplyPull(60.0f, 0.1f);
  EXPECT_FLOAT_EQ(home->itemLastPlay->scale, 0.25f);
  EXPECT_FLOAT_EQ(home->itemLastPlay->cover->localScale.x, 1.25f);
  EXPECT_FLOAT_EQ(home->itemLastPlay->titleObject->localScale.x, 0.75f);
  home->itemLastPlay->ApplyPull(1000.0f, 0.1f);
  EXPECT_FLOAT_EQ(home->itemLastPlay->scale, 0.5f) << "limited to 0.5";
  // No pull brings the cover back to its own size in a single call, even from the limit.
  home->itemLastPlay->ApplyPull(0.0f, 0.1f);
  EXPECT_FLOAT_EQ(home->itemLastPlay->cover->localScale.x, 1.0f);
}

TEST_F(HomeTest, KeyboardFromHomeToAStartedSong) {
  auto* home = OpenScreen<HomeSceneController>(Scenes::HomeUI);
  ASSERT_NE(home, nullptr);
  // Down: the card's play button, the free diamonds, then the first row's play button.
  Key(host::Key::Down);
  Key(host::Key::Down);
  Key(host::Key::Down);
  EXPECT_EQ(home->keys->focusedItem(), &home->listHotSongItems[0]->btnPlaySong->gameObject());
  // Tab walks to the song list, whose own rows take the arrows.
  Key(host::Key::Tab);
  Frames(20);
  ASSERT_EQ(manager->CurrentScene, Scenes::SongList);
  // The first Down on the new screen lands on its first row, so Return starts song 1.
  Key(host::Key::Down);
  Key(host::Key::Return);
  Frames(30);
  EXPECT_EQ(manager->CurrentScene, Scenes::MainGame);
  EXPECT_EQ(GlobalService::Instance()->CurrentSongPlay()->id, 1);
}

TEST_F(HomeTest, EnterOnTheHomeRowStartsThatSong) {
  auto* home = OpenScreen<HomeSceneController>(Scenes::HomeUI);
  // The stops are the card, the free diamonds, the first hot song and then the second, which is
  // the fourth press. Two more presses below pass the first new song and reach the second, song 6.
  for (int i = 0; i < 4; ++i) Key(host::Key::Down);
  EXPECT_EQ(home->keys->focusedItem(), &home->listHotSongItems[1]->btnBuySong->gameObject())
      << "the locked hot song offers its buy button, not its hidden play button";
  Key(host::Key::Down);
  Key(host::Key::Down);
  EXPECT_EQ(home->keys->focusedItem(), &home->listNewSongItems[1]->btnPlaySong->gameObject());
  Key(host::Key::Return);
  Frames(30);
  EXPECT_EQ(manager->CurrentScene, Scenes::MainGame);
  EXPECT_EQ(GlobalService::Instance()->CurrentSongPlay()->id, 6);
}

TEST_F(HomeTest, CountdownTextIsTwoDigitMinutesAndSeconds) {
  ASSERT_NE(menu, nullptr);
  struct Case {
    std::int32_t seconds;
    const char* text;
  };
  // 125 seconds are 2 * 60 + 5, hence "02:05". Minutes do not roll over into hours: 3600 gives
  // "60:00".
  for (const Case c : {Case{125, "02:05"}, Case{59, "00:59"}, Case{300, "05:00"},
                       Case{3599, "59:59"}, Case{3600, "60:00"}}) {
    EXPECT_EQ(menu->CountdownText(c.seconds), c.text) << c.seconds;
  }
  // The payload is spelled as std::int32_t so that its type is fixed and not left to the literal.
  MessageBus::Annouce(Message(MessageBusType::TimeLifeCountDown, std::int32_t{125}));
  Frames(2);
  EXPECT_TRUE(menu->goLifeCountdown->activeSelf());
  EXPECT_EQ(menu->lbLifeCountdown->text(), "02:05");
  MessageBus::Annouce(Message(MessageBusType::TimeLifeCountDown));
  Frames(2);
  EXPECT_EQ(menu->lbLifeCountdown->text(), "02:05") << "no payload: nothing";
  // Zero is a real payload and hides the countdown, whereas the message without one left the text
  // as it was.
  MessageBus::Annouce(Message(MessageBusType::TimeLifeCountDown, std::int32_t{0}));
  Frames(2);
  EXPECT_FALSE(menu->goLifeCountdown->activeSelf());
}

TEST_F(HomeTest, TopBarFollowsLivesDiamondsAndCrownsFromTheBus) {
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->lbLife->text(), "15");
  PlayerDataService::Instance().AddLife(-1);
  Frames(2);
  EXPECT_EQ(menu->lbLife->text(), "14");
  EXPECT_EQ(menu->lastLifeClip, "") << "losing a life plays nothing";
  // The player starts with 15 lives and has 14 by now, so two more give 16: a gain may pass the
  // starting number.
  PlayerDataService::Instance().AddLife(2);
  Frames(2);
  EXPECT_EQ(menu->lbLife->text(), "16");
  EXPECT_EQ(menu->lastLifeClip, "DiamondEffectInMainMenu");

  PlayerDataService::Instance().AddRuby(40);
  Frames(2);
  EXPECT_EQ(menu->lastDiamondClip, "diamond");
  EXPECT_EQ(menu->lbDiamond->text(), "0") << "counts up after half a second";
  Frames(60);
  // The label trails the stored balance while it counts up, so only a range is checked here. Being
  // strictly between 0 and 40 shows that it neither jumped nor stood still.
  const int midway = std::stoi(menu->lbDiamond->text());
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, 40);
  Frames(60);
  EXPECT_EQ(menu->lbDiamond->text(), "40");

  player().song_data[2] = PlayerSongModel(2, 2, 3, 100);
  // The record was written straight into the player data, so the test announces the change itself
  // to make the menu count the crowns again.
  MessageBus::Annouce(Message(MessageBusType::UserPlayRecordChanged));
  Frames(3);
  EXPECT_EQ(menu->lbCrown->text(), "2");
  MessageBus::Annouce(Message(MessageBusType::PlaySongAction));
  Frames(2);
  EXPECT_EQ(menu->lastLifeClip, "minuslifewhenplaysong");
}

TEST_F(HomeTest, BarsAndTabsFollowTheScreen) {
  OpenScreen<HomeSceneController>(Scenes::HomeUI);
  EXPECT_TRUE(menu->btnHome->isOn());
  EXPECT_TRUE(menu->bottomBar->activeSelf());
  manager->OpenScene(Scenes::SongList);
  Frames(2);
  EXPECT_TRUE(menu->btnSongList->isOn());
  EXPECT_FALSE(menu->btnHome->isOn());
  manager->OpenScene(Scenes::ResultUI);
  Frames(2);
  EXPECT_EQ(menu->lastTrigger, "showtopbar");
  EXPECT_TRUE(menu->topBar->activeSelf());
  EXPECT_FALSE(menu->bottomBar->activeSelf());
  // The state is recorded even when no trigger belongs to it, so currentState moves on while
  // lastTrigger keeps the earlier name.
  menu->SetMenuState(MainMenuState::ShowBottomBar);
  EXPECT_EQ(menu->lastTrigger, "showtopbar") << "no animation for that state";
  EXPECT_EQ(menu->currentState, MainMenuState::ShowBottomBar);
  // A trigger fired by name from elsewhere (a tutorial run hides the bars).
  ASSERT_TRUE(manager->services.mainMenuAnimationTrigger);
  // The name is turned back into a state, so a trigger from outside leaves currentState in step
  // with the bars.
  manager->services.mainMenuAnimationTrigger("hideall");
  EXPECT_FALSE(menu->topBar->activeSelf());
  EXPECT_EQ(menu->currentState, MainMenuState::HideAll);
}

// The pulse the menu gives its tabs: only the selected one swells, every ten seconds.
TEST_F(HomeTest, TheSelectedTabPulsesEveryTenSeconds) {
  OpenScreen<HomeSceneController>(Scenes::HomeUI);
  ASSERT_TRUE(menu->btnHome->isOn());
  SceneNavigationButton* home = menu->tabButtons[0];
  SceneNavigationButton* songs = menu->tabButtons[1];
  ASSERT_TRUE(home->effectClickMenu) << "the menu sets the pulse";
  host::GameObject& homeFace = home->gameObject();
  host::GameObject& songsFace = songs->gameObject();
  // Runs the given time in frames of 0.05 seconds and returns the peak scale of both tabs. The
  // peak is needed because a pulse swells and shrinks again, so a look at the end alone could miss
  // it. 9.0 seconds make 180 frames and 2.0 make 40.
  const auto largest = [&](double seconds) {
    float most[2] = {0, 0};
    for (int i = 0; i < static_cast<int>(seconds / 0.05); ++i) {
      Frames(1);
      most[0] = std::max(most[0], homeFace.localScale.x);
      most[1] = std::max(most[1], songsFace.localScale.x);
    }
    return std::pair{most[0], most[1]};
  };
  // Must match the 0.05 that `largest` divides by. The virtual clock also spares the test ten
  // seconds of real waiting.
  clock().SetVirtualStep(0.05);
  const auto [homeEarly, songsEarly] = largest(9.0);
  EXPECT_FLOAT_EQ(homeEarly, 1.0f) << "not before ten seconds";
  // This stretch runs from about 9 to about 11 seconds, so the ten-second mark falls inside it.
  const auto [homeThen, songsThen] = largest(2.0);
  EXPECT_GT(homeThen, 1.05f);
  EXPECT_FLOAT_EQ(songsThen, 1.0f) << "a tab that is not selected stays still";
  // Twenty frames of 0.05 seconds are one more second, enough for the pulse to end.
  Frames(20);
  EXPECT_FLOAT_EQ(homeFace.localScale.x, 1.0f) << "it settles back";
}

TEST_F(HomeTest, InboxCountsUnreadNoticesAndTheEntriesMarkThemRead) {
  // Clears the read marks so that the notices start unread. It also wipes the QuestIntro value
  // from SetUp, which is why that is written again.
  host::Settings::DeleteAll();
  host::Settings::SetInt("QuestIntro", 0);
  // The battle notice counts only where its screen exists; this build has none, so its entries
  // are not shown and it is never unread.
  ConfigManager::Instance().GameConfigs().onlineChallenge = true;
  EXPECT_EQ(InboxController::UnreadCount(), 1);
  // Registering the name is enough to make the screen exist for the count. It is never opened
  // here, so the last argument can be null.
  host::SceneStack::Instance().Register(GetName(Scenes::MutilPlayer), host::SceneKind::Screen,
                                        nullptr);
  EXPECT_EQ(InboxController::UnreadCount(), 2);
  // The screen stays registered, so the drop back to 1 shows that the configuration switch is
  // needed as well.
  ConfigManager::Instance().GameConfigs().onlineChallenge = false;
  EXPECT_EQ(InboxController::UnreadCount(), 1);
  manager->OpenPopup(Scenes::NotificationsPopup);
  Frames(2);
  auto* popup = dynamic_cast<NotificationsPopup*>(host::SceneStack::Instance().Top());
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->onlineEntry->gameObject().activeSelf());
  EXPECT_TRUE(popup->battleEntry->gameObject().activeSelf());
  popup->weeklyEntry->Click();
  // The default of 1 would come back if nothing were stored, so 0 proves that the click wrote the
  // mark. With the battle notice off, this was the last unread one.
  EXPECT_EQ(host::Settings::GetInt("ChallengeWeeklyReward", 1), 0);
  EXPECT_EQ(InboxController::UnreadCount(), 0);
}

// A save that fails on the home screen: the writer only posts on the bus, so the message box
// opens after the write has returned (never from inside it, where the screens would call the
// writer again), in the table's text, and once however many saves fail while it is up.
TEST_F(HomeTest, AFailedSaveIsShownByTheSceneManagerAfterTheWriteReturns) {
  OpenScreen<HomeSceneController>(Scenes::HomeUI);
  std::filesystem::remove(dataDir / "ProfileService");
  // A folder now sits where the save file belongs, so the write fails. The inner folder keeps it
  // from being empty, so it cannot simply be removed or replaced by a rename.
  std::filesystem::create_directories(dataDir / "ProfileService" / "in-the-way");
  auto& stack = host::SceneStack::Instance();
  PlayerDataService::Instance().AddRuby(5);
  EXPECT_EQ(stack.topScene(), "HomeUI") << "nothing opened from inside the write";
  // The posted message is handled during these frames, once AddRuby has long returned.
  Frames(3);
  ASSERT_EQ(stack.topScene(), "MessageInviteFriends");
  auto* box = dynamic_cast<MessageInviteFriends*>(stack.Top());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->titleLabel->text(), host::Localization::Instance().Get("save_failed"));
  PlayerDataService::Instance().AddRuby(5);
  Frames(3);
  EXPECT_EQ(stack.topScene(), "MessageInviteFriends");
  // Comparing the pointer matters: a second box on top would carry the same scene name and pass
  // the check before this one.
  EXPECT_EQ(stack.Top(), box) << "one box for the failures while it is up";
}

}  // namespace
