// The home screen and the main menu: rows, tips, the free-diamonds hook, the top bar driven by
// the message bus, the tabs, the inbox, and the keyboard from home to a started song.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/core/Settings.hpp"
#include "host/ui/KeyboardNavigator.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/ScrollView.hpp"
#include "menus/SceneNavigationButton.hpp"
#include "menus/screens/HomeSceneController.hpp"
#include "menus/screens/InboxController.hpp"
#include "menus/screens/LastPlayItem.hpp"
#include "menus/screens/MainMenuController.hpp"
#include "menus/screens/NotificationsPopup.hpp"
#include "online/GlobalService.hpp"
#include "results/AchivementInHomeItem.hpp"
#include "results/LevelInMainMenu.hpp"
#include "tests/menus/MenuTestSupport.hpp"

namespace {

using menus_test::MenuTest;

class HomeTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    host::Settings::SetInt("QuestIntro", 0);
    ConfigManager::Instance().GameConfigs().enableTips = true;
    ConfigManager::Instance().GameConfigs().tipsKey = {"203", "204"};
    manager->LoadMenuFirst();
    Frames(1);
    menu = dynamic_cast<MainMenuController*>(host::SceneStack::Instance().menu());
  }
  MainMenuController* menu = nullptr;
};

TEST_F(HomeTest, RowsNumberHotThenNewSongsAndTheCardOffersTheLastPlayedSong) {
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
  home->listNewSongItems[1]->btnPlaySong->Click();
  home->listHotSongItems[0]->btnPlaySong->Click();
  Frames(30);
  EXPECT_EQ(manager->CurrentScene, Scenes::MainGame);
  EXPECT_EQ(GlobalService::Instance()->CurrentSongPlay()->id, 6);
  EXPECT_EQ(menu->lastTrigger, "hideall");
  manager->OpenScene(Scenes::HomeUI);
  Frames(2);
  EXPECT_TRUE(home->shouldProcessSongItemClick);
  EXPECT_EQ(menu->lastTrigger, "showall");
}

TEST_F(HomeTest, FreeDiamondsGoThroughTheRewardVideoHook) {
  ConfigManager::Instance().GameConfigs().videoAdsRewardRuby = 5;
  int videos = 0;
  auto* home = OpenScreen<HomeSceneController>(Scenes::HomeUI);
  EXPECT_EQ(home->lblDiamondReward->text(), "x5");
  home->freeDiamonds->Click();  // no hook yet: nothing happens, and nothing breaks
  int rewardType = -1;
  providers->showRewardVideo = [&videos, &rewardType](int type) {
    ++videos;
    rewardType = type;
  };
  home->freeDiamonds->Click();
  EXPECT_EQ(videos, 1);
  EXPECT_EQ(rewardType, 1) << "a video that pays diamonds";
}

TEST_F(HomeTest, PullingTheListDownGrowsTheCover) {
  auto* home = OpenScreen<HomeSceneController>(Scenes::HomeUI);
  home->itemLastPlay->ApplyPull(60.0f, 0.1f);
  EXPECT_FLOAT_EQ(home->itemLastPlay->scale, 0.25f);
  EXPECT_FLOAT_EQ(home->itemLastPlay->cover->localScale.x, 1.25f);
  EXPECT_FLOAT_EQ(home->itemLastPlay->titleObject->localScale.x, 0.75f);
  home->itemLastPlay->ApplyPull(1000.0f, 0.1f);
  EXPECT_FLOAT_EQ(home->itemLastPlay->scale, 0.5f) << "limited to 0.5";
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
  Key(host::Key::Down);
  Key(host::Key::Return);
  Frames(30);
  EXPECT_EQ(manager->CurrentScene, Scenes::MainGame);
  EXPECT_EQ(GlobalService::Instance()->CurrentSongPlay()->id, 1);
}

TEST_F(HomeTest, EnterOnTheHomeRowStartsThatSong) {
  auto* home = OpenScreen<HomeSceneController>(Scenes::HomeUI);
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
  for (const Case c : {Case{125, "02:05"}, Case{59, "00:59"}, Case{300, "05:00"},
                       Case{3599, "59:59"}, Case{3600, "60:00"}}) {
    EXPECT_EQ(menu->CountdownText(c.seconds), c.text) << c.seconds;
  }
  MessageBus::Annouce(Message(MessageBusType::TimeLifeCountDown, std::int32_t{125}));
  Frames(2);
  EXPECT_TRUE(menu->goLifeCountdown->activeSelf());
  EXPECT_EQ(menu->lbLifeCountdown->text(), "02:05");
  MessageBus::Annouce(Message(MessageBusType::TimeLifeCountDown));
  Frames(2);
  EXPECT_EQ(menu->lbLifeCountdown->text(), "02:05") << "no payload: nothing";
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
  PlayerDataService::Instance().AddLife(2);
  Frames(2);
  EXPECT_EQ(menu->lbLife->text(), "16");
  EXPECT_EQ(menu->lastLifeClip, "DiamondEffectInMainMenu");

  PlayerDataService::Instance().AddRuby(40);
  Frames(2);
  EXPECT_EQ(menu->lastDiamondClip, "diamond");
  EXPECT_EQ(menu->lbDiamond->text(), "0") << "counts up after half a second";
  Frames(60);
  const int midway = std::stoi(menu->lbDiamond->text());
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, 40);
  Frames(60);
  EXPECT_EQ(menu->lbDiamond->text(), "40");

  player().song_data[2] = PlayerSongModel(2, 2, 3, 100);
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
  menu->SetMenuState(MainMenuState::ShowBottomBar);
  EXPECT_EQ(menu->lastTrigger, "showtopbar") << "no animation for that state";
  EXPECT_EQ(menu->currentState, MainMenuState::ShowBottomBar);
  // A trigger fired by name from elsewhere (a tutorial run hides the bars).
  ASSERT_NE(manager->mainMenu, nullptr);
  ASSERT_TRUE(manager->mainMenu->AnimationTrigger("hideall"));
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
  const auto largest = [&](double seconds) {
    float most[2] = {0, 0};
    for (int i = 0; i < static_cast<int>(seconds / 0.05); ++i) {
      Frames(1);
      most[0] = std::max(most[0], homeFace.localScale.x);
      most[1] = std::max(most[1], songsFace.localScale.x);
    }
    return std::pair{most[0], most[1]};
  };
  clock().SetVirtualStep(0.05);
  const auto [homeEarly, songsEarly] = largest(9.0);
  EXPECT_FLOAT_EQ(homeEarly, 1.0f) << "not before ten seconds";
  const auto [homeThen, songsThen] = largest(2.0);
  EXPECT_GT(homeThen, 1.05f);
  EXPECT_FLOAT_EQ(songsThen, 1.0f) << "a tab that is not selected stays still";
  Frames(20);
  EXPECT_FLOAT_EQ(homeFace.localScale.x, 1.0f) << "it settles back";
}

TEST_F(HomeTest, InboxCountsUnreadNoticesAndTheEntriesMarkThemRead) {
  host::Settings::DeleteAll();
  host::Settings::SetInt("QuestIntro", 0);
  // The battle notice counts only where its screen exists; this build has none, so its entries
  // are not shown and it is never unread.
  ConfigManager::Instance().GameConfigs().onlineChallenge = true;
  EXPECT_EQ(InboxController::UnreadCount(), 1);
  host::SceneStack::Instance().Register(GetName(Scenes::MutilPlayer), host::SceneKind::Screen,
                                        nullptr);
  EXPECT_EQ(InboxController::UnreadCount(), 2);
  ConfigManager::Instance().GameConfigs().onlineChallenge = false;
  EXPECT_EQ(InboxController::UnreadCount(), 1);
  manager->OpenPopup(Scenes::NotificationsPopup);
  Frames(2);
  auto* popup = dynamic_cast<NotificationsPopup*>(host::SceneStack::Instance().Top());
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(popup->onlineEntry->gameObject().activeSelf());
  EXPECT_TRUE(popup->battleEntry->gameObject().activeSelf());
  popup->weeklyEntry->Click();
  EXPECT_EQ(host::Settings::GetInt("ChallengeWeeklyReward", 1), 0);
  EXPECT_EQ(InboxController::UnreadCount(), 0);
}

}  // namespace
