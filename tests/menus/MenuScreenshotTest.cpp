// The menu screens drawn offscreen with the content pack's songs and texts, in a phone-shaped
// and a wide window; the layout kept on resize. TILES_SCREENSHOT_DIR keeps the pictures.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "host/core/Settings.hpp"
#include "host/net/UrlPolicy.hpp"
#include "host/render/Renderer.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/TextInput.hpp"
#include "host/ui/UIRoot.hpp"
#include "menus/DemoScene.hpp"
#include "menus/screens/ChooseLanguageItemView.hpp"
#include "menus/screens/ChooseLanguagePopUp.hpp"
#include "menus/screens/FeedbackPopupController.hpp"
#include "menus/screens/MainMenuController.hpp"
#include "menus/screens/MenuLayout.hpp"
#include "menus/screens/SettingSceneController.hpp"
#include "menus/screens/SongListSceneController.hpp"
#include "tests/menus/MenuTestSupport.hpp"

namespace {

using menus_test::MenuTest;

// Binary mode passes the bytes on unchanged, line ends and UTF-8 included. A file that cannot be
// opened gives an empty string here, not an error.
std::string ReadPackFile(const std::string& name) {
  const auto path = DemoScene::FindContentFile("pack/" + name);
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class MenuScreenshotTest : public MenuTest {
 protected:
  // Replaces the small catalogue and text table that MenuTest::SetUp installed, so it has to run
  // after SetUp and before the screens that read them are opened.
  void UsePack() {
    auto catalogue = ConfigSongData::LoadCatalogue(ReadPackFile("songs.tsv"));
    ASSERT_TRUE(catalogue.IsOk()) << catalogue.Error();
    ConfigManager::Instance().configSongData = catalogue.Value();
    ASSERT_EQ(host::Localization::Instance().LoadCSV(ReadPackFile("localization.csv")), "");
    auto quests = std::make_shared<ConfigDailyQuest>();
    std::string error;
    ASSERT_TRUE(quests->AppendConfigFromData(ReadPackFile("quests.tsv"), &error)) << error;
    ConfigManager::Instance().configDailyQuest = quests;
    GameConfigModel& config = ConfigManager::Instance().GameConfigs();
    config.enableTips = true;
    config.tipsKey = {"203"};
    config.videoAdsRewardRuby = 5;
    // Each entry joins a language name and a flag path with '#'. The order matters:
    // DrawEveryScreen clicks row 2, counted from zero, and expects Japanese.
    config.localizeConfig = {"English#flags/English.png", "Vietnamese#flags/Vietnamese.png",
                             "Japanese#flags/Japanese.png", "Spainish#flags/Spainish.png",
                             "Russian#flags/Russian.png"};
    // The content base is worked out from one flag that is known to be in the pack: two
    // parent_path() steps go from pack/flags/English.png to pack/flags and then to pack. The added
    // slash lets relative paths such as flags/English.png follow directly.
    const auto flag = DemoScene::FindContentFile("pack/flags/English.png");
    host::net::UrlPolicy::SetContentBase(flag.parent_path().parent_path().string() + "/");
    host::Settings::SetInt("QuestIntro", 0);
    PlayerDataModel& p = player();
    p.level = 2;
    p.ruby = 120;
    p.life = 23;
    // Start-up may have left entries of its own, so the map is emptied first and only the songs
    // below have results. Results are keyed by number, purchases by the id as text.
    p.song_data.clear();
    p.song_data[1] = PlayerSongModel(1, 0, 3, 820);
    p.song_data[4] = PlayerSongModel(4, 3, 3, 2400);  // mastered
    p.song_data[2] = PlayerSongModel(2, 1, 3, 1300);
    p.song_buy["5"] = 1;  // bought before its level
    p.last_song_played_id = 3;
  }
  // An unset or empty variable falls back to the test's data directory. A named directory is
  // created before use, and one that already exists is fine.
  std::filesystem::path Dir() {
    if (const char* keep = std::getenv("TILES_SCREENSHOT_DIR"); keep != nullptr && *keep != '\0') {
      std::filesystem::create_directories(keep);
      return keep;
    }
    return dataDir;
  }
  // The window size is part of the file name, so the phone and wide runs can share one directory:
  // home-540x960.png beside home-1280x800.png. The 20 frames let the screen settle before it is
  // saved.
  void Shot(const std::string& name) {
    Frames(20);
    const auto png =
        Dir() / (name + "-" + std::to_string(width) + "x" + std::to_string(height) + ".png");
    ASSERT_EQ(host::Renderer::Instance().SaveScreenshotNow(png), "");
    ASSERT_TRUE(std::filesystem::is_regular_file(png));
  }
  // The flags come through the download thread: a bounded wait.
  void WaitForFlags(ChooseLanguagePopUp* chooser) {
    // The download thread runs in actual time, so each pass sleeps 5 ms besides moving the test
    // clock by 0.01. 400 passes give the flags at least 2 s before the test fails.
    for (int i = 0; i < 400; ++i) {
      bool all = true;
      for (auto* row : chooser->listLanguage) all = all && row->flagShown;
      if (all) return;
      clock().AdvanceReal(0.01);
      Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the flags did not arrive";
  }
  // Reads back the whole picture and picks one pixel, row by row: at width 540, point (45, 700) is
  // index 700 * 540 + 45 = 378045. The mask drops alpha and leaves 0xRRGGBB. Coordinates are not
  // checked, so they must lie inside width and height.
  Uint32 Pixel(int x, int y) {
    std::vector<Uint32> px(static_cast<std::size_t>(width) * height);
    SDL_Renderer* r = host::Renderer::Instance().device()->renderer();
    EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), width * 4), 0);
    return px[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF;
  }
  // A test that wants another size must set width and height before this call. The scenes build on
  // each other: settings stays open beneath both pop-ups, and the feedback form is still on top at
  // the end, which PhoneShapedWindow relies on.
  void DrawEveryScreen() {
    host::Screen::SetSize(width, height);
    ASSERT_EQ(host::Renderer::Instance().OpenOffscreen(width, height), "");
    host::Renderer::Instance().Install(engine());
    UsePack();
    manager->LoadMenuFirst();
    manager->OpenScene(Scenes::HomeUI);
    MessageBus::Annouce(Message(MessageBusType::TimeLifeCountDown, std::int32_t{125}));
    Shot("home");

    auto* list = OpenScreen<SongListSceneController>(Scenes::SongList);
    ASSERT_NE(list, nullptr);
    list->SelectTab(2);
    Shot("songlist");

    manager->OpenScene(Scenes::SettingUI);
    Frames(20);
    // The keyboard's focus on the second control.
    Key(host::Key::Down);
    Key(host::Key::Down);
    Shot("settings");
    auto* settings = dynamic_cast<SettingSceneController*>(host::SceneStack::Instance().Top());
    ASSERT_NE(settings, nullptr);
    settings->languageButton->Click();
    Frames(2);
    auto* chooser = dynamic_cast<ChooseLanguagePopUp*>(host::SceneStack::Instance().Top());
    ASSERT_NE(chooser, nullptr);
    WaitForFlags(chooser);
    // The chooser stays open after the choice, so the picture shows it in the new language; it is
    // closed explicitly afterwards.
    chooser->listLanguage[2]->button->Click();
    Frames(3);
    ASSERT_EQ(host::Localization::Instance().language(), "Japanese");
    Shot("language-japanese");
    chooser->ClosePopUp();
    Frames(20);
    settings->feedbackButton->Click();
    Frames(2);
    auto* form = dynamic_cast<FeedbackPopupController*>(host::SceneStack::Instance().Top());
    ASSERT_NE(form, nullptr);
    form->txtMessage->SetValue(
        "\xE3\x82\xAF\xE3\x83\xAA\xE3\x82\xB9\xE3\x83\x9E\xE3\x82\xB9\xE3\x81\xAE"
        "\xE6\x9B\xB2\xE3\x82\x92\xE3\x82\x82\xE3\x81\xA3\xE3\x81\xA8\xE3\x81\x8F"
        "\xE3\x81\xA0\xE3\x81\x95\xE3\x81\x84");
    form->btnSubmit->Click();  // no backend wired: the offline notice
    Shot("feedback");
  }
  int width = 540;
  int height = 960;
};

TEST_F(MenuScreenshotTest, PhoneShapedWindow) {
  DrawEveryScreen();
  // The feedback card over the shaded settings screen: its own colour inside, darker around.
  const Uint32 card = Pixel(45, 700);
  // Pixel has already removed alpha, so shifting by 16 leaves red alone. The tolerance of 3
  // accepts 0x28 to 0x2E for red and 0x47 to 0x4D for blue.
  EXPECT_NEAR(static_cast<int>(card >> 16), 0x2B, 3);
  EXPECT_NEAR(static_cast<int>(card & 0xFF), 0x4A, 3);
  EXPECT_LT(Pixel(10, 700) & 0xFF, 0x30u) << "the screen beside the card is shaded";
}

TEST_F(MenuScreenshotTest, WideWindow) {
  width = 1280;
  height = 800;
  DrawEveryScreen();
}

// Only widget rectangles are compared, so no renderer is opened. The scene is opened once and then
// resized in place, which makes the layout adapt instead of being built afresh.
TEST_F(MenuScreenshotTest, TheLayoutFollowsTheWindowWhenItIsResized) {
  manager->LoadMenuFirst();
  manager->OpenScene(Scenes::SongList);
  Frames(3);
  auto* menu = dynamic_cast<MainMenuController*>(host::SceneStack::Instance().menu());
  auto* root = host::SceneStack::Instance().uiRoot()->GetComponent<host::UIRoot>();
  auto* page = host::SceneStack::Instance().Find("SongList")->gameObject().FindChild("Page");
  ASSERT_NE(page, nullptr);
  for (const auto& [w, h] :
       {std::pair{540, 960}, std::pair{1280, 800}, std::pair{1920, 1080}, std::pair{720, 1600}}) {
    host::Screen::SetSize(w, h);
    Frames(2);
    const host::WorldRect r = root->worldRect();
    const host::WorldRect bar = menu->topBar->GetComponent<host::Widget>()->worldRect();
    EXPECT_NEAR(bar.width(), r.width(), 0.5f) << w << "x" << h << ": the bar spans the window";
    EXPECT_NEAR(bar.yMax, r.yMax, 0.5f) << w << "x" << h;
    const host::WorldRect column = page->GetComponent<host::Widget>()->worldRect();
    EXPECT_NEAR(column.width(), MenuLayout::kPageWidth, 0.5f);
    // A wide window shows the song's details beside the list; the two stand centred together.
    const bool wide = MenuLayout::TwoColumns(r.width());
    host::GameObject* side = page->parent()->FindChild("Side");
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(side->activeSelf(), wide) << w << "x" << h;
    // Page, gap and side panel are centred as one block, so the page's centre moves left by half
    // of what was added. With a side of 300 and a gap of 20, for instance, that would be 160.
    const float shift = wide ? -(MenuLayout::kSideWidth + MenuLayout::kGap) * 0.5f : 0.0f;
    EXPECT_NEAR((column.xMin + column.xMax) * 0.5f, (r.xMin + r.xMax) * 0.5f + shift, 0.5f)
        << "the column stays centred";
    if (wide) {
      const host::WorldRect details = side->GetComponent<host::Widget>()->worldRect();
      EXPECT_NEAR(details.xMin, column.xMax + MenuLayout::kGap, 0.5f) << w << "x" << h;
      EXPECT_NEAR(details.yMax, column.yMax, 0.5f);
    }
    // World y grows upwards, so yMax is the upper edge and the bar's height is subtracted from it.
    EXPECT_NEAR(column.yMax, r.yMax - MenuLayout::kTopBar - 6, 0.5f) << "under the top bar";
  }
}

}  // namespace
