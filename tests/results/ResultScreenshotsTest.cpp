// How the result screens and the meter in play look, drawn by the real renderer offscreen
// (TILES_SCREENSHOT_DIR keeps the pictures).
#include <gtest/gtest.h>

#include <filesystem>

#include "gameplay/HitErrorMeter.hpp"
#include "gameplay/PressTiming.hpp"
#include "host/ui/UISprite.hpp"
#include "results/AchivementController.hpp"
#include "results/PopUpLevelUpScene.hpp"
#include "tests/results/ResultTestSupport.hpp"

namespace {

using result_test::ResultTest;

// Draws the result screen, the level-up pop-up, the quest list and the hit error meter into an
// offscreen frame, saves a picture of each and checks it by counting pixels near an expected
// colour. Each test opens the renderer first, then builds its state through the fixture, runs
// frames, and only then takes the picture and reads the pixels back. The colour counts are lower
// bounds, so a small layout change passes while a missing element fails.
class ResultScreenshotsTest : public ResultTest {
 protected:
  // These pictures go into the gallery: songs with the pack's titles, not the fixture's.
  void UsePackTitles() {
    song->songName = "Greensleeves";
    song->author = "Traditional";
    std::string text = "header\n";
    // C3 BC is the UTF-8 form of ü; the escape ends there because the r after it is no hex digit.
    const std::pair<int, const char*> titles[] = {
        {7, "Greensleeves"}, {21, "Canon in D"}, {22, "F\xC3\xBCr Elise"}, {23, "The Entertainer"}};
    for (const auto& [id, title] : titles) {
      std::string row = player_test::SongRow(id, 0, id == 7 ? 1 : (id == 23 ? 4 : 2));
      const std::string placeholder = "Song " + std::to_string(id);
      // Relies on SongRow writing the title as "Song " and the id: if it is not found, find gives
      // npos and replace throws std::out_of_range.
      row.replace(row.find(placeholder), placeholder.size(), title);
      text += row;
    }
    auto table = std::make_shared<ConfigSongData>();
    std::string error;
    ASSERT_TRUE(table->AppendConfigFromData(text, &error)) << error;
    ConfigManager::Instance().configSongData = table;
  }
  // Pixels of the frame last drawn whose colour is within `tolerance` of `rgb`.
  int CountColour(std::uint32_t rgb, int tolerance = 24) {
    // Sized for the 540 x 960 default of OpenRenderer; a larger frame would be written past the
    // end of this buffer.
    std::vector<Uint32> px(static_cast<std::size_t>(540) * 960);
    SDL_Renderer* r = host::Renderer::Instance().device()->renderer();
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), 540 * 4);
    int n = 0;
    for (Uint32 p : px) {
      const int dr = static_cast<int>((p >> 16) & 0xFF) - static_cast<int>((rgb >> 16) & 0xFF);
      const int dg = static_cast<int>((p >> 8) & 0xFF) - static_cast<int>((rgb >> 8) & 0xFF);
      const int db = static_cast<int>(p & 0xFF) - static_cast<int>(rgb & 0xFF);
      // The channels are compared separately, limits included: 0xEB525C with tolerance 24 accepts
      // green from 58 to 106.
      if (std::abs(dr) <= tolerance && std::abs(dg) <= tolerance && std::abs(db) <= tolerance) ++n;
    }
    return n;
  }
};

TEST_F(ResultScreenshotsTest, TheResultScreenAfterARunWithANewBest) {
  OpenRenderer();
  UsePackTitles();
  record().ExpNextLevel(100);
  ConfigManager::Instance().GameConfigs().valueExpPerScore = 100000;  // no level-up pop-up
  PlayRun(45, 30.0f, 45.0f);
  ResultSceneController* result = OpenResult();
  ASSERT_NE(result, nullptr);
  Frames(120);
  ASSERT_TRUE(Shown(result->newBestBadge));
  const auto png = Screenshot("result-new-best.png");
  EXPECT_TRUE(std::filesystem::is_regular_file(png));
  EXPECT_GT(CountColour(0xEB525C), 1500) << "the red new-best badge";
  EXPECT_EQ(Pixel(45, 300) & 0xFFFFFF, 0xF7F7FFu) << "the card";
}

TEST_F(ResultScreenshotsTest, TheLevelUpPopUp) {
  OpenRenderer();
  UsePackTitles();
  record().ExpNextLevel(100);
  FakeRun(150, 2, 40, 8, 2);
  OpenResult();
  Frames(60);
  ASSERT_EQ(stack().topScene(), "LevelUpPopUp");
  Screenshot("level-up.png");
  EXPECT_GT(CountColour(0xFFC738), 8000) << "the gold burst";
}

TEST_F(ResultScreenshotsTest, TheQuestList) {
  OpenRenderer();
  board.root->SetActive(false);  // the home screen is behind it, not a board
  // 320 completes the first quest, which adds scores up to 300, but not the second, which wants
  // 500 in one run.
  DailyQuestService::Instance().ReportDailyQuest(DAILYQUEST_PARAM::SCORE, 320);
  manager().OpenPopup(Scenes::DailyAchivement);
  Frames(30);
  Screenshot("quest-list.png");
  EXPECT_GT(CountColour(0x4DC773), 2000) << "the green claim button of the finished quest";
}

TEST_F(ResultScreenshotsTest, TheHitErrorMeterInPlay) {
  OpenRenderer();
  OpenGame();
  StartRun(testing_support::MakeLevel(120, 1.0f, 0.5f));
  auto* bot = world().CreateObject("bot")->AddComponent<BoardTestPlayer>();
  bot->pressOffset = 10.0f;
  bot->pressJitter = 40.0f;
  // Waits for ten timed presses so that the meter has ticks to show; the next frame then draws
  // them.
  ASSERT_TRUE(RunUntil([&] { return PressTiming::Current().Count() >= 10; }));
  Frames(1);
  Screenshot("hit-error-meter.png");
  HitErrorMeter* meter = board.root->GetComponentInChildren<HitErrorMeter>(true);
  ASSERT_NE(meter, nullptr);
  EXPECT_GE(meter->VisibleTicks(), 3);
  // The three colours are summed because the jitter decides which ratings turn up.
  EXPECT_GT(CountColour(0xFFDB4D, 30) + CountColour(0x73F28C, 30) + CountColour(0xFF6B6B, 30), 40)
      << "ticks drawn in the rating colours";
}

}  // namespace
