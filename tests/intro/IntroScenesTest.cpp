// The welcome screen, the tutorial offer and the quest introduction on the real scene stack.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/AtomicFile.hpp"
#include "host/core/Settings.hpp"
#include "host/render/Renderer.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISystem.hpp"
#include "intro/BadMessagePopup.hpp"
#include "intro/IntroQuests.hpp"
#include "intro/IntroScenes.hpp"
#include "intro/OnBoarding.hpp"
#include "menus/SceneManager.hpp"
#include "online/GlobalService.hpp"
#include "startup/ConfigManager.hpp"
#include "startup/ConfigSongData.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using testing_support::HostTest;

// Runs the introduction's scenes on the process-wide scene stack and checks what they leave
// behind: the current screen, the stored settings, the game mode and the chosen song. Set-up
// registers the scenes but loads no catalogue, so a test that needs a song calls LoadCatalogue
// before it opens the scene. Clicks act at once on settings and game data, while screen changes
// and closing pop-ups need frames to pass.
class IntroScenesTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    RegisterIntroScenes();
    // The screens other developers build, under their names, to see them opened.
    for (Scenes s : {Scenes::MainGame, Scenes::HomeUI}) {
      host::SceneStack::Instance().Register(GetName(s), host::SceneKind::Screen, nullptr);
    }
    SceneManager::Instance()->Initialize();
  }
  // The pack's catalogue.
  void LoadCatalogue() {
    // The macro is joined to the path at compile time, so it must be a string literal; the working
    // directory then plays no part if it is absolute.
    const auto text = host::ReadWholeFile(TILES_SOURCE_DIR "/content/pack/songs.tsv");
    // A failed ASSERT leaves only this helper. The calling test goes on without a catalogue, so
    // First must not be relied on after such a failure.
    ASSERT_TRUE(text.has_value());
    auto loaded = ConfigSongData::LoadCatalogue(*text);
    ASSERT_TRUE(loaded);
    ConfigManager::Instance().configSongData = std::move(loaded).Value();
  }
  // Needs a loaded catalogue with at least one record: neither the pointer nor the list is checked
  // before front().
  std::shared_ptr<const ConfigSongDataItem> First() {
    return ConfigManager::Instance().configSongData->Records().front();
  }
  // Gives nullptr when the scene is missing or of another type, so callers assert on the result.
  // The check inside is an EXPECT because ASSERT cannot be used in a function that returns a
  // value.
  OnBoarding* OpenWelcome() {
    EXPECT_TRUE(host::SceneStack::Instance().ReplaceScreen("OnBoarding"));
    return dynamic_cast<OnBoarding*>(host::SceneStack::Instance().Find("OnBoarding"));
  }
  const std::string& Screen() { return host::SceneStack::Instance().currentScreen(); }
};

TEST_F(IntroScenesTest, TheWelcomeScreenNamesTheFirstSongAndPlaysItOnceAsTheTutorial) {
  LoadCatalogue();
  OnBoarding* welcome = OpenWelcome();
  ASSERT_NE(welcome, nullptr);
  EXPECT_EQ(welcome->lbNameSong->text(), First()->songName);
  EXPECT_FALSE(host::Settings::HasKey(" onboading"));

  welcome->playButton->Click();
  // Read before any frame runs: the setting, the mode and the song are in place by the time Click
  // returns.
  EXPECT_EQ(host::Settings::GetInt(" onboading", 0), 1);
  EXPECT_FALSE(host::Settings::HasKey("onboading"));  // the key keeps its leading space
  EXPECT_EQ(TessaroGameplayData::Instance().btnFunc, BtnFunc::Tutorial);
  EXPECT_EQ(TessaroGameplayData::Instance().gameMode, GameMode::TUTORIAL);
  EXPECT_EQ(GlobalService::Instance()->CurrentSongPlay()->id, First()->id);
  Frames(30);  // the scene manager's way into the game takes 0.3 s
  EXPECT_EQ(Screen(), "MainGame");

  // The button works once: back on the welcome screen it changes nothing.
  TessaroGameplayData::Instance().btnFunc = BtnFunc::Normal;
  // The pointer from the first opening is used again, which relies on the stack keeping the scene
  // object while another screen is shown.
  host::SceneStack::Instance().ReplaceScreen("OnBoarding");
  // Called directly, not through the button, so the guard against a second play has to be in
  // PlaySong itself. A second start would set btnFunc back to Tutorial.
  welcome->PlaySong();
  EXPECT_EQ(TessaroGameplayData::Instance().btnFunc, BtnFunc::Normal);
}

TEST_F(IntroScenesTest, AWelcomeWithoutACatalogueStaysAndSaysWhy) {
  OnBoarding* welcome = OpenWelcome();
  ASSERT_NE(welcome, nullptr);
  EXPECT_EQ(welcome->lbNameSong->text(), "");
  welcome->PlaySong();
  // As many frames as the successful start is given, so a delayed change of screen would show up
  // here.
  Frames(30);
  EXPECT_EQ(Screen(), "OnBoarding");
  // A failed attempt must not use up the single play.
  EXPECT_TRUE(welcome->canPlay);
  EXPECT_FALSE(host::Settings::HasKey(" onboading"));
  EXPECT_TRUE(log.Contains("the song catalogue is empty"));
}

TEST_F(IntroScenesTest, TheTutorialOfferStartsTheTutorialOrCloses) {
  LoadCatalogue();
  auto& stack = host::SceneStack::Instance();
  stack.ReplaceScreen("HomeUI");
  ASSERT_TRUE(stack.PushPopup("BadMessagePopup"));
  auto* offer = dynamic_cast<BadMessagePopup*>(stack.Find("BadMessagePopup"));
  ASSERT_NE(offer, nullptr);
  offer->okayButton->Click();
  // The pop-up does not have to vanish on the click; it gets 20 frames to close.
  Frames(20);
  EXPECT_FALSE(stack.IsOpen("BadMessagePopup"));
  EXPECT_FALSE(host::Settings::HasKey("tutorial2"));

  ASSERT_TRUE(stack.PushPopup("BadMessagePopup"));
  // The pop-up is pushed a second time but reached through the first pointer, so the stack must
  // reuse the same object.
  offer->tutorialButton->Click();
  EXPECT_EQ(host::Settings::GetInt("tutorial2", 0), 1);
  EXPECT_EQ(TessaroGameplayData::Instance().gameMode, GameMode::TUTORIAL);
  EXPECT_EQ(TessaroGameplayData::Instance().btnFunc, BtnFunc::Tutorial);
  EXPECT_EQ(GlobalService::Instance()->CurrentSongPlay()->id, First()->id);
  Frames(30);
  EXPECT_EQ(Screen(), "MainGame");
  // Entering the game also takes down the pop-up it was started from.
  EXPECT_FALSE(stack.IsOpen("BadMessagePopup"));
}

TEST_F(IntroScenesTest, TheQuestIntroductionCloses) {
  auto& stack = host::SceneStack::Instance();
  stack.ReplaceScreen("HomeUI");
  ASSERT_TRUE(stack.PushPopup("IntroQuest"));
  // The scene's registered name has no final s, unlike its class.
  auto* intro = dynamic_cast<IntroQuests*>(stack.Find("IntroQuest"));
  ASSERT_NE(intro, nullptr);
  intro->closeButton->Click();
  Frames(20);
  EXPECT_FALSE(stack.IsOpen("IntroQuest"));
  EXPECT_EQ(Screen(), "HomeUI");
}

// The welcome screen drawn by the real renderer with the pack's texts (kept in the folder that
// TILES_SHOT_DIR names, else in the test's data folder).
TEST_F(IntroScenesTest, WelcomeScreenshot) {
  ASSERT_EQ(host::Renderer::Instance().OpenOffscreen(540, 960), "");
  host::Renderer::Instance().Install(engine());
  host::UISystem::Install(engine());
  // The texts are optional: without the file the test still runs and draws the screen without
  // them.
  if (const auto texts = host::ReadWholeFile(TILES_SOURCE_DIR "/content/pack/localization.csv")) {
    host::Localization::Instance().LoadCSV(*texts);
  }
  LoadCatalogue();
  ASSERT_NE(OpenWelcome(), nullptr);
  Frames(120);  // the welcome animation
  const char* dir = std::getenv("TILES_SHOT_DIR");
  // An unset variable gives null and an empty one gives "", and both fall back to the test's data
  // folder.
  const std::filesystem::path path =
      (dir != nullptr && *dir != '\0' ? std::filesystem::path(dir) : dataDir) / "onboarding.png";
  // An empty string means success. The picture's content is not compared, so a wrong layout shows
  // only to someone who looks at the file.
  EXPECT_EQ(host::Renderer::Instance().SaveScreenshotNow(path), "");
  EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
