// Whole starts of the game against the served content pack: the first start offline and its
// retry, later starts from the caches, the forced update, onboarding and the opening count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Settings.hpp"
#include "host/render/FontLibrary.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "menus/MessageBoxController.hpp"
#include "menus/SceneManager.hpp"
#include "online/GlobalService.hpp"
#include "player/DateTimeTicks.hpp"
#include "player/GameConsts.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/LivesManager.hpp"
#include "startup/ConfigManager.hpp"
#include "startup/sequence/GameSettingInitial.hpp"
#include "tests/startup/sequence/StartupFixture.hpp"

namespace {

using startup_test::StartupFixture;

// Runs complete starts and checks where they end: on the home or onboarding screen, at the retry
// button or at the update notice. A test first shapes the surroundings (served answers, network,
// stored settings, player data), then calls StartGame, or Launch when something must be set before
// the sequence begins. Request counts tell a download from a cached copy, and the data folder
// carries state across RestartGame. Tests with a case table call TearDown and SetUp for each case,
// so no cache or count passes to the next.
class StartupSequenceTest : public StartupFixture {
 protected:
  static std::string ReferenceFont() {
    host::FontLibrary& fonts = host::FontLibrary::Instance();
    return fonts.Name(fonts.ReferenceReplacement());
  }
};

const char* kVersionsPath = "/versions.json";

// Both cases fail at the versions step because a new device has no cached record to fall back on.
// With a stored record an offline start goes on, as the next test shows.
TEST_F(StartupSequenceTest, AFirstStartThatCannotGetTheVersionsShowsRetryAndResumesThere) {
  struct Case {
    const char* name;
    bool offline;  // no network at all, or a server that answers with an error
    const char* logged;
  };
  const Case cases[] = {
      {"no network", true,
       "Error downloading game version data: Fail to initial game version file"},
      {"server error", false,
       "Error downloading game version data: Error trying to download game versions data \n "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (c.offline) {
      SetNetwork(false);
    } else {
      server->AnswerStatus(kVersionsPath, 503);
    }
    ASSERT_TRUE(StartGame());
    // The pointer is kept past the retry: the same initializer resumes, and its final state is
    // read through it below.
    GameInitializer* init = initializer();
    EXPECT_TRUE(init->failed());
    EXPECT_EQ(init->currentState, InitializeState::Init_Step2_CheckVersion);
    EXPECT_TRUE(log.Contains(host::LogLevel::Error, c.logged));
    // The message fades in over the frames after the failure, so its alpha has to reach 1 before
    // the label is checked.
    RunUntil([this] { return splash()->lbMessage->GetAlpha() >= 1.0f; });
    EXPECT_TRUE(splash()->messageShown());
    EXPECT_EQ(splash()->lbMessage->text(), host::Localization::Instance().Get("122"));
    EXPECT_NE(splash()->lbMessage->text(), "122") << "the built-in texts are there already";
    EXPECT_TRUE(splash()->retryShown());
    EXPECT_FALSE(splash()->loadingShown());
    EXPECT_EQ(server->RequestCount("/config.json"), 0) << "nothing after the failed step";

    // The network (or the server) comes back; the retry starts at the versions step.
    SetNetwork(true);
    server->Clear(kVersionsPath);
    const int before = server->RequestCount(kVersionsPath);
    splash()->retryButton->Click();
    EXPECT_FALSE(splash()->retryShown()) << "hidden at once, so a second tap does nothing";
    EXPECT_TRUE(splash()->loadingShown());
    ASSERT_TRUE(RunUntil([this] { return splash()->entered; }));
    EXPECT_EQ(server->RequestCount(kVersionsPath), before + 1);
    EXPECT_EQ(init->currentState, InitializeState::Init_Final_LoginParse);
    // The label may still count as shown once it has faded out completely; either condition is
    // enough.
    EXPECT_FALSE(splash()->messageShown() && splash()->lbMessage->GetAlpha() > 0.0f);
    EXPECT_EQ(host::SceneStack::Instance().currentScreen(), "OnBoarding");
  }
}

TEST_F(StartupSequenceTest, AStartWithCurrentCachesNeedsNoDownloadButTheVersions) {
  ASSERT_TRUE(StartGame());
  ASSERT_TRUE(splash()->entered);
  for (const char* path : {"/versions.json", "/config.json", "/localization.csv", "/songs.tsv",
                           "/levels.tsv", "/quests.tsv"}) {
    EXPECT_EQ(server->RequestCount(path), 1) << path;
  }

  // Offline with every cache current: no request at all, and the home screen opens.
  RestartGame();
  SetNetwork(false);
  int before = server->TotalRequests();
  // The first start stored the versions, the tables and the onboarding setting, so this one runs
  // from the data folder alone and goes to HomeUI instead of OnBoarding.
  ASSERT_TRUE(StartGame());
  EXPECT_TRUE(splash()->entered);
  EXPECT_EQ(server->TotalRequests(), before);
  EXPECT_TRUE(log.Contains("Can not connect to the Internet, using local game version data"));
  EXPECT_EQ(host::SceneStack::Instance().currentScreen(), "HomeUI");
  ASSERT_NE(ConfigManager::Instance().configSongData, nullptr);
  EXPECT_EQ(ConfigManager::Instance().configUserLevel->count(), 60);
  EXPECT_GT(ConfigManager::Instance().configDailyQuest->count(), 0);
  EXPECT_TRUE(LivesManager::Instance()->isInit);

  // Online with every cache current: only the versions record is fetched.
  RestartGame();
  SetNetwork(true);
  before = server->TotalRequests();
  ASSERT_TRUE(StartGame());
  EXPECT_TRUE(splash()->entered);
  EXPECT_EQ(server->TotalRequests(), before + 1);
  // One request comes from the first start and one from this one; the offline start between them
  // added none.
  EXPECT_EQ(server->RequestCount(kVersionsPath), 2);
}

TEST_F(StartupSequenceTest, TheFirstRunOpensOnboardingAndStoresItsTwoSettings) {
  // The missing key marks a first run. The start stores it, which is why the restart below leads
  // to HomeUI.
  EXPECT_FALSE(host::Settings::HasKey(GameConsts::ABOnboading));
  ASSERT_TRUE(StartGame());
  EXPECT_EQ(splash()->enteredScene, Scenes::OnBoarding);
  EXPECT_EQ(host::SceneStack::Instance().currentScreen(), "OnBoarding");
  // The default of -1 keeps an unset key apart from a stored 0.
  EXPECT_EQ(host::Settings::GetInt(GameConsts::ABOnboading, -1), 1);
  EXPECT_EQ(host::Settings::GetString(GameConsts::ABOnboadingType), "B");

  RestartGame();  // the settings were saved, so a restart keeps them
  ASSERT_TRUE(StartGame());
  EXPECT_EQ(splash()->enteredScene, Scenes::HomeUI);
  EXPECT_EQ(host::SceneStack::Instance().currentScreen(), "HomeUI");
}

TEST_F(StartupSequenceTest, ABuildBelowTheForcedUpdateStopsAtTheNotice) {
  struct Case {
    const char* name;
    const char* build;
    std::int64_t forceUpdate;
    bool stops;
  };
  // A build stops when its number is strictly below the forced one: 1704041403 is below 1704041404
  // and stops, while equal numbers go on. "dev" counts as 0 and is below 1, so it stops; with a
  // forced value of 0 the build goes on.
  const Case cases[] = {
      {"older build", "1704041403", 1704041404, true},
      {"the same build", "1704041403", 1704041403, false},
      {"a build number that is no number counts as 0", "dev", 1, true},
      {"no forced update", "1704041403", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    std::string config = PackFile("config.json");
    const std::string key = "\"versionCodeForceUpdate\": 0";
    ASSERT_NE(config.find(key), std::string::npos);
    config.replace(config.find(key), key.size(),
                   "\"versionCodeForceUpdate\": " + std::to_string(c.forceUpdate));
    server->ServeBytes("/config.json", config);
    // Launch is used instead of StartGame because the build number has to be in place before the
    // next frame, when the sequence begins. StartGame would run straight to the end.
    Launch();
    initializer()->buildNumber = c.build;
    ASSERT_TRUE(RunUntilEnded());
    // The extra frames give a start that should have stopped time to show that it went on.
    Frames(30);
    EXPECT_EQ(initializer()->stoppedForUpdate(), c.stops);
    EXPECT_EQ(splash()->entered, !c.stops);
    // HasInstance is asked first, so having no lives manager counts the same as having one whose
    // isInit is still false.
    EXPECT_EQ(LivesManager::HasInstance() && LivesManager::Instance()->isInit, !c.stops)
        << "no login and no lives after the notice";
    if (c.stops) {
      EXPECT_EQ(host::SceneStack::Instance().topScene(), "MessageInviteFriends");
      // The notice lies over the splash: topScene names the popup while currentScreen is still the
      // splash, so no other screen has opened.
      EXPECT_EQ(host::SceneStack::Instance().currentScreen(), "SplashScreen");
      auto* notice = dynamic_cast<MessageInviteFriends*>(host::SceneStack::Instance().Top());
      ASSERT_NE(notice, nullptr);
      EXPECT_EQ(notice->titleLabel->text(), host::Localization::Instance().Get("239"));
      // Close opens the update link but does not take the notice away, so the player cannot get
      // past it into the game.
      notice->Close();
      EXPECT_EQ(browser->Opened(),
                std::vector<std::string>{ConfigManager::Instance().configs.linkUpdateGame});
      EXPECT_FALSE(ConfigManager::Instance().configs.linkUpdateGame.empty());
      Frames(10);
      EXPECT_EQ(host::SceneStack::Instance().topScene(), "MessageInviteFriends") << "it stays";
    }
  }
}

TEST_F(StartupSequenceTest, OpeningsAreCountedOncePerSessionTime) {
  struct Case {
    int minutesApart;
    int counted;
  };
  // The limit of 30 minutes is inclusive: a gap of 10 leaves the total at 1, while 30 and 31 bring
  // it to 2. The total spans both starts, since RestartGame does not reset gameOpenedEvents.
  for (const Case c : {Case{10, 1}, Case{31, 2}, Case{30, 2}}) {
    SCOPED_TRACE(c.minutesApart);
    TearDown();
    SetUp();
    ASSERT_TRUE(StartGame());
    EXPECT_EQ(gameOpenedEvents, 1) << "the very first opening counts";
    const std::string first = host::Settings::GetString("sessionTime");
    EXPECT_EQ(first, std::to_string(DateTimeTicks::Seconds(now)));
    RestartGame();
    // now does not run on by itself, so the gap is exact: 30 minutes are 30 * 60 * 10,000,000 =
    // 18,000,000,000 ticks of 100 ns.
    now += c.minutesApart * 60 * DateTimeTicks::kTicksPerSecond;
    ASSERT_TRUE(StartGame());
    EXPECT_EQ(gameOpenedEvents, c.counted);
    const bool counted = c.counted == 2;
    // The stored time moves only with a counted opening, so an uncounted one does not push the
    // next count further away.
    EXPECT_EQ(host::Settings::GetString("sessionTime") != first, counted);
  }
}

}  // namespace

namespace {

TEST_F(StartupSequenceTest, TheFirstRunTakesTheDeviceLanguageAndLaterStartsKeepIt) {
  struct Case {
    const char* device;
    std::string expected;  // the language selected
    std::string_view font;
  };
  const Case cases[] = {
      {"Japanese", "Japanese", GameSettingInitial::FONT_RESOURCE_ARIAL},
      {"Russian", "Russian", GameSettingInitial::FONT_RESOURCE_ARIAL},
      {"Vietnamese", "Vietnamese", GameSettingInitial::FONT_RESOURCE_DEFAULT},
      // A Spanish locale names "Spanish"; the content stores the language as "Spainish".
      {"Spanish", "Spainish", GameSettingInitial::FONT_RESOURCE_ARIAL},
      {"Klingon", "English", GameSettingInitial::FONT_RESOURCE_DEFAULT},  // not offered
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    TearDown();
    SetUp();
    host::PlatformOverrides overrides = host::Platform::Overrides();
    overrides.language = c.device;
    host::Platform::SetOverrides(overrides);
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(splash()->entered);
    EXPECT_EQ(host::Localization::Instance().language(), c.expected);
    EXPECT_EQ(ReferenceFont(), c.font);
    EXPECT_EQ(host::Settings::GetInt("CHECK_LANGUAGE"), 1);
    // A later switch of language (the language chooser's) brings its font along.
    host::Localization::Instance().SetLanguage("Japanese");
    // Vietnamese and Klingon start with the default font, so for them this switch really changes
    // it and the way back must change it again.
    EXPECT_EQ(ReferenceFont(), GameSettingInitial::FONT_RESOURCE_ARIAL);
    host::Localization::Instance().SetLanguage(c.expected);
    EXPECT_EQ(ReferenceFont(), c.font);
    // The settings' language chooser asks start-up's rule through the game's navigation.
    NavigationProvider& chooser = SceneManager::Instance()->providers.navigation();
    // The call goes through the slot that Launch filled with the fixture's GameNavigation, so the
    // game's own rule answers and not a fake.
    ASSERT_TRUE(chooser.SetupGameFont("Japanese"));
    EXPECT_EQ(ReferenceFont(), GameSettingInitial::FONT_RESOURCE_ARIAL);
    chooser.SetupGameFont(c.expected);
    EXPECT_EQ(ReferenceFont(), c.font);

    // The device's language changes later: the game keeps the one it chose.
    overrides.language = "English";
    host::Platform::SetOverrides(overrides);
    RestartGame();
    ASSERT_TRUE(StartGame());
    // Klingon expects English in any case; the other four cases show that the changed device
    // language is not taken over.
    EXPECT_EQ(host::Localization::Instance().language(), c.expected);
    EXPECT_EQ(ReferenceFont(), c.font);
  }
}

TEST_F(StartupSequenceTest, TheDownloadedLocalisationReplacesTheBuiltInCopyWhenItIsNewer) {
  std::string table = PackFile("localization.csv");
  const std::string line = "122,The game could not start.";
  ASSERT_NE(table.find(line), std::string::npos);
  // Only the first sentence of entry 122 is replaced and the rest of its line stays. Hence the
  // checks compare 12 characters, the length of "Served text.".
  table.replace(table.find(line), line.size(), "122,Served text.");
  server->ServeBytes("/localization.csv", table);
  ASSERT_TRUE(StartGame());
  EXPECT_EQ(host::Localization::Instance().Get("122").substr(0, 12), "Served text.");

  // The same version again: the stored copy, without a request, even after the server changed.
  RestartGame();
  server->ServeBytes("/localization.csv", PackFile("localization.csv"));
  ASSERT_TRUE(StartGame());
  // The server gives the original text by now, so with the count still at 1 "Served text." can
  // only come from the stored copy.
  EXPECT_EQ(server->RequestCount("/localization.csv"), 1);
  EXPECT_EQ(host::Localization::Instance().Get("122").substr(0, 12), "Served text.");

  // A raised version fetches it again.
  RestartGame();
  std::string versions = PackFile("versions.json");
  const std::string key = "\"localization\": 2";
  ASSERT_NE(versions.find(key), std::string::npos);
  versions.replace(versions.find(key), key.size(), "\"localization\": 3");
  server->ServeBytes("/versions.json", versions);
  ASSERT_TRUE(StartGame());
  EXPECT_EQ(server->RequestCount("/localization.csv"), 2);
  EXPECT_EQ(host::Localization::Instance().Get("122"),
            "The game could not start. Check your connection and try again.");

  // Offline with a raised version and no stored copy of it: the built-in copy, no failure.
  RestartGame();
  SetNetwork(false);
  server->AnswerStatus("/localization.csv", 503);
  versions.replace(versions.find("\"localization\": 3"), key.size(), "\"localization\": 4");
  server->ServeBytes("/versions.json", versions);
  ASSERT_TRUE(StartGame());
  EXPECT_TRUE(splash()->entered);
}

TEST_F(StartupSequenceTest, APlayerWithASocialIdLogsInThereBeforeTheLivesStart) {
  ASSERT_TRUE(StartGame());
  PlayerDataService::Instance().GetPlayerData()->FacebookId("1234");
  // RestartGame ends the process that holds the player data, so the id must be saved before it.
  PlayerDataService::Instance().ForceSave();
  RestartGame();
  std::function<void()> reportBack;
  int guest = 0;
  providers.loginAsGuest = [&guest] { ++guest; };
  // Keeps the callback instead of calling it, so the test decides when the login ends. The fakes
  // are set before Launch, which installs the providers.
  providers.loginWithSocialNetwork = [&reportBack](std::function<void()> done) {
    reportBack = std::move(done);
  };
  // StartGame would not do here: the start cannot end while the login is open, so it would wait
  // out the 20 seconds of RunUntil and return false.
  Launch();
  ASSERT_TRUE(RunUntil([&reportBack] { return static_cast<bool>(reportBack); }));
  Frames(20);
  EXPECT_FALSE(splash()->entered) << "waits for the login to report back";
  EXPECT_FALSE(LivesManager::Instance()->isInit);
  reportBack();
  ASSERT_TRUE(RunUntil([this] { return splash()->entered; }));
  EXPECT_TRUE(LivesManager::Instance()->isInit);
  EXPECT_EQ(guest, 0);
}

}  // namespace

namespace {

TEST_F(StartupSequenceTest, TheTutorialRunStartsTheFirstSongOnlyWithALifeLeft) {
  host::SceneStack::Instance().Register(
      GetName(Scenes::MainGame), host::SceneKind::Screen,
      [](host::GameObject& root) { return root.AddComponent<host::SceneController>(); });
  ASSERT_TRUE(StartGame());
  ASSERT_TRUE(splash()->entered);
  // The refused try goes first, while gameMode is still NORMAL. After a successful call the mode
  // is TUTORIAL, and a refusal could no longer be seen to leave it alone.
  PlayerDataService::Instance().GetPlayerData()->Life(0);
  splash()->ShowTutorial();
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "ShowTutorial Can't Play Song"));
  EXPECT_EQ(TessaroGameplayData::Instance().gameMode, GameMode::NORMAL);

  PlayerDataService::Instance().GetPlayerData()->Life(3);
  splash()->ShowTutorial();
  EXPECT_EQ(TessaroGameplayData::Instance().gameMode, GameMode::TUTORIAL);
  EXPECT_EQ(TessaroGameplayData::Instance().btnFunc, BtnFunc::Tutorial);
  EXPECT_EQ(GlobalService::Instance()->CurrentSongPlay()->id,
            ConfigManager::Instance().FirstSong()->id);
  // The change of screen takes further frames after ShowTutorial returns, so they are stepped
  // here, for at most 5 seconds instead of the default 20.
  ASSERT_TRUE(RunUntil([] { return host::SceneStack::Instance().currentScreen() == "MainGame"; },
                       std::chrono::seconds(5)));
}

}  // namespace
