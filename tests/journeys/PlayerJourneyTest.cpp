// Journeys a player meets across starts of the real game, each from process start on a fresh or
// prepared data folder: a returning player offline, a continue paid in diamonds, a damaged
// profile, and a game killed on its result screen. What is checked is what the player meets:
// the scene reached, the stored profile read back with the game's own reader, the screenshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/core/AtomicFile.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/DailyQuestService.hpp"
#include "tests/app/ChildProcess.hpp"
#include "tests/journeys/PlayerJourneyFixture.hpp"
#include "tests/support/HostTest.hpp"
#include "tests/support/TestWebServer.hpp"

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using namespace std::chrono_literals;

namespace {

using namespace journey_test;

// The number in column `column` of the row whose `keyColumn` is `key`, in a table of the pack.
std::int64_t PackNumber(const fs::path& table, const std::string& keyColumn, std::int64_t key,
                        const std::string& column) {
  std::ifstream in(table);
  std::string line;
  std::getline(in, line);
  const auto split = [](const std::string& row) {
    std::vector<std::string> cells;
    std::size_t from = 0;
    for (std::size_t tab; (tab = row.find('\t', from)) != std::string::npos; from = tab + 1) {
      cells.push_back(row.substr(from, tab - from));
    }
    cells.push_back(row.substr(from));
    return cells;
  };
  const std::vector<std::string> header = split(line);
  const auto index = [&](const std::string& name) {
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  const std::size_t k = index(keyColumn);
  const std::size_t v = index(column);
  while (std::getline(in, line)) {
    const std::vector<std::string> cells = split(line);
    if (k < cells.size() && v < cells.size() && cells[k] == std::to_string(key)) {
      return std::stoll(cells[v]);
    }
  }
  ADD_FAILURE() << "no row " << keyColumn << "=" << key << " in " << table;
  return 0;
}

// The very first start: the splash, the welcome screen's button, the guided tutorial and the
// real run of the same song that follows it (the test player joins the game screen's runs and
// leaves its 30th press undone), its result screen, and the song list from its menu button.
TEST_F(PlayerJourney, TheFirstRunFromTheSplashToTheSongList) {
  const auto result = tmp / "result.png";
  const auto list = tmp / "songlist.png";
  Play(
      "wait-scene SplashScreen within 10\nwait-scene OnBoarding within 60\nwait 2\n"
      "click Play now within 5\nwait-scene MainGame within 30\n"
      "wait 60\n"    // the tutorial's three steps, played by the test player
      "key Space\n"  // the start tile of the real run
      "wait-scene ResultUI within 60\nwait 2\nscreenshot " +
          result.string() + "\nclick Menu within 10\nwait 1\nexpect-scene SongList\nscreenshot " +
          list.string() + "\nquit\n",
      {"--bot", "perfect", "--miss-at", "30"});
  EXPECT_EQ(child->exitCode(), 0) << child->Describe();
  const std::string& log = child->err();
  for (const char* step :
       {"Onboarding step: Play Song", "Tutorial hint: Press ", "Tutorial step 3",
        "Tutorial complete card: Tutorial complete",
        "Tutorial finished: a real run of the same song follows", "Run over", "Journey finished"}) {
    EXPECT_NE(log.find(step), std::string::npos) << step << "\n" << log;
  }
  EXPECT_TRUE(fs::is_regular_file(result));
  EXPECT_TRUE(fs::is_regular_file(list));
  auto stored = StoredProfile();
  ASSERT_NE(stored, nullptr);
  ASSERT_FALSE(stored->song_data.empty()) << "the real run's song record is kept";
  EXPECT_GT(stored->song_data.begin()->second.score, 0)
      << "the run's best, as the result screen showed it";
  // The welcome screen is for the first start only.
  EXPECT_NE(ReadAll(data / "config" / "settings.json").find("ABOnboading"), std::string::npos);
}

// A song that costs diamonds: the player's 30 diamonds buy it from the song list (in a copy of
// the pack where "Twinkle" waits for level 5 or 10 diamonds) once the question is answered, and
// the keys start it.
TEST_F(PlayerJourney, ASongBoughtWithDiamondsAndPlayed) {
  const fs::path pack = tmp / "pack";
  fs::copy(fs::path(TILES_SOURCE_DIR) / "content" / "pack", pack, fs::copy_options::recursive);
  {
    std::string songs = ReadAll(pack / "songs.tsv");
    const std::string free = "\ttwinkle\tTraditional\t1\t0\t";
    const auto at = songs.find(free);
    ASSERT_NE(at, std::string::npos) << "the pack's Twinkle row changed";
    songs.replace(at, free.size(), "\ttwinkle\tTraditional\t5\t10\t");
    ASSERT_EQ(host::WriteFileAtomic(pack / "songs.tsv", songs), "");
  }
  FirstStart({"--content", pack.string()});
  auto prepared = StoredProfile();
  ASSERT_NE(prepared, nullptr);
  prepared->ruby = 30;
  StoreProfile(*prepared);

  const auto locked = tmp / "locked.png";
  const auto bought = tmp / "bought.png";
  const auto back = tmp / "back.png";
  // Bought, played by the test player until it misses, the offer declined, the result screen's
  // Menu back to the song list.
  Play(
      "wait-scene HomeUI within 60\nwait 0.5\nkey Escape\nwait 0.5\n"
      "open SongList\nwait-scene SongList within 5\nwait 1\nscreenshot " +
          locked.string() + "\nclick x10 within 5\nclick Unlock within 5\nwait 1\nscreenshot " +
          bought.string() +
          "\nkey Down\nkey Down\nkey Enter\nwait-scene MainGame within 20\n"
          "click No thanks within 300\nwait-scene ResultUI within 20\nwait 3\n"
          "click Menu within 10\nwait-scene SongList within 10\nwait 1\nscreenshot " +
          back.string() + "\nquit\n",
      {"--content", pack.string(), "--bot", "perfect", "--miss-at", "20", "--no-ads"});
  EXPECT_EQ(child->exitCode(), 0) << child->Describe();
  EXPECT_NE(child->err().find("Song clicked songs/twinkle.mp3"), std::string::npos) << child->err();
  EXPECT_TRUE(fs::is_regular_file(locked));
  EXPECT_TRUE(fs::is_regular_file(bought));
  auto stored = StoredProfile();
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->ruby, 30 - 10);
  EXPECT_EQ(stored->song_buy.count("2"), 1u) << "the purchase is kept with its time";
  // The run is the bought song's first result: its best, which the song list's row shows.
  EXPECT_TRUE(fs::is_regular_file(back));
  const auto played = stored->song_data.find(2);
  ASSERT_NE(played, stored->song_data.end()) << "no record of the bought song's run";
  EXPECT_GT(played->second.score, 0);
}

// A run that lifts the player a level: the level-up pop-up pays its diamonds on Collect, and the
// day's quest the run finished (one star on a song, a quest of every day) is claimed from the
// quest list for its diamonds.
TEST_F(PlayerJourney, ALevelUpAndAQuestClaimed) {
  FirstStart();
  auto prepared = StoredProfile();
  ASSERT_NE(prepared, nullptr);
  prepared->exp_next_level = 10;  // the next run's experience is enough
  StoreProfile(*prepared);

  const auto levelUp = tmp / "levelup.png";
  const auto quests = tmp / "quests.png";
  Play(
      "wait-scene MainGame within 30\n"
      "click No thanks within 300\nwait-scene ResultUI within 20\n"
      "wait-scene LevelUpPopUp within 20\nwait 1\nscreenshot " +
          levelUp.string() +
          "\nclick Collect within 5\nwait 1\nexpect-scene ResultUI\n"
          "open DailyAchivement\nwait-scene DailyAchivement within 5\nwait 1\nscreenshot " +
          quests.string() + "\nclick Claim within 5\nwait 1\nquit\n",
      // Without the full-screen ad that may cover the quest list after a run.
      {"--song", "lullaby", "--bot", "perfect", "--miss-at", "60", "--no-ads"});
  EXPECT_EQ(child->exitCode(), 0) << child->Describe();
  EXPECT_TRUE(fs::is_regular_file(levelUp));
  EXPECT_TRUE(fs::is_regular_file(quests));
  auto stored = StoredProfile();
  ASSERT_NE(stored, nullptr);
  EXPECT_GE(stored->level, 2);
  // The level's reward is 10 diamonds (levels.tsv); the quest's come on top.
  // Exactly the levels' rewards (levels.tsv) and the claimed quest's (quests.tsv), no more.
  const fs::path pack = fs::path(TILES_SOURCE_DIR) / "content" / "pack";
  std::int64_t expected = 0;
  for (std::int32_t level = prepared->level + 1; level <= stored->level; ++level) {
    expected += PackNumber(pack / "levels.tsv", "level", level, "rewardRuby");
  }
  std::string error;
  const auto day = DailyQuestService::DecodeQuests(ReadAll(data / "QuestService"), &error);
  ASSERT_NE(day, nullptr) << error;
  int claimed = 0;
  for (const QuestElementModel& quest : day->quest_data) {
    if (quest.status != DailyQuestStatus::Claimed) continue;
    ++claimed;
    expected += PackNumber(pack / "quests.tsv", "id", quest.id, "rubyReward");
  }
  EXPECT_EQ(claimed, 1);
  EXPECT_EQ(stored->ruby - prepared->ruby, expected) << "level " << stored->level;
  EXPECT_EQ(stored->ruby - prepared->ruby, stored->rubies_achive - prepared->rubies_achive);
}

// Online once, from an HTTP content server on this machine; the next start has no network and
// must reach the home screen from its caches without a single request.
TEST_F(PlayerJourney, AReturningPlayerOfflineStartsFromTheCachesWithoutARequest) {
  testing_support::TestWebServer server(fs::path(TILES_SOURCE_DIR) / "content" / "pack");
  FirstStart({"--content-url", server.BaseUrl()});
  ASSERT_EQ(server.RequestCount("/songs.tsv"), 1) << "the first start fetched the catalogue";
  const int before = server.TotalRequests();

  const auto shot = tmp / "home.png";
  Play("wait-scene HomeUI within 60\nwait 0.5\nexpect-scene HomeUI\nscreenshot " + shot.string() +
           "\nquit\n",
       {"--content-url", server.BaseUrl(), "--offline"});
  EXPECT_EQ(child->exitCode(), 0) << child->Describe();
  EXPECT_NE(child->err().find("Can not connect to the Internet, using local game version data"),
            std::string::npos)
      << child->err();
  EXPECT_EQ(child->err().find("Error downloading game version data"), std::string::npos);
  EXPECT_EQ(server.TotalRequests(), before) << "an offline start with current caches asks nothing";
  EXPECT_TRUE(fs::is_regular_file(shot));
}

// A run lost on its first miss; the offer's diamond button pays the continue, the run goes on,
// and the second offer is declined to the result screen. The price comes off the diamonds.
TEST_F(PlayerJourney, AGameOverContinuedWithDiamonds) {
  FirstStart();
  auto prepared = StoredProfile();
  ASSERT_NE(prepared, nullptr);
  prepared->ruby = 50;
  StoreProfile(*prepared);

  // The first continue costs the configuration's starting price (3, config.json).
  const auto offer = tmp / "offer.png";
  // The test player plays well and leaves its 20th and 40th presses undone; after the continue
  // its tap on the waiting tile resumes the run.
  Play(
      "wait-scene MainGame within 30\n"
      "wait-scene ContinuePopup within 60\nwait 0.5\nscreenshot " +
          offer.string() +
          "\nclick x 3 within 5\n"
          "wait 1\nexpect-scene MainGame\n"
          "wait-scene ContinuePopup within 60\nclick No thanks within 5\n"
          "wait-scene ResultUI within 20\nwait 1\nquit\n",
      {"--song", "lullaby", "--bot", "perfect", "--miss-at", "20"});
  EXPECT_NE(child->err().find("after 19 presses"), std::string::npos) << child->err();
  EXPECT_EQ(child->exitCode(), 0) << child->Describe();
  EXPECT_TRUE(fs::is_regular_file(offer));
  auto stored = StoredProfile();
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->ruby, 50 - 3);
  EXPECT_EQ(stored->rubies_spend, prepared->rubies_spend - 3);
}

// A profile damaged between two starts: kept aside byte for byte, a new player made, and the
// game still reaches its home screen.
TEST_F(PlayerJourney, ADamagedProfileIsKeptAsideAndTheGameStillStarts) {
  FirstStart();
  auto before = StoredProfile();
  ASSERT_NE(before, nullptr);
  before->ruby = 77;
  StoreProfile(*before);
  std::string damaged = ReadAll(ProfileFile());
  ASSERT_GT(damaged.size(), 40u);
  damaged.resize(damaged.size() / 2);  // cut short, as a disk that filled up would leave it
  damaged += "\x01\xff garbage";
  ASSERT_EQ(host::WriteFileAtomic(ProfileFile(), damaged), "");

  const auto shot = tmp / "home.png";
  Play("wait-scene HomeUI within 60\nwait 0.5\nscreenshot " + shot.string() + "\nquit\n");
  EXPECT_EQ(child->exitCode(), 0) << child->Describe();
  EXPECT_NE(child->err().find("starting a new player"), std::string::npos) << child->err();
  EXPECT_TRUE(fs::is_regular_file(shot));
  EXPECT_EQ(ReadAll(data / std::string(PlayerDataService::kRejectedProfileName)), damaged);
  auto fresh = StoredProfile();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh->ruby, 77) << "a new player, not the damaged one";
  EXPECT_EQ(fresh->level, 1);
}

// The game killed while its result screen counts up: what the run stored before the kill is
// there at the next start, and the game starts from it.
TEST_F(PlayerJourney, KilledOnTheResultScreenKeepsWhatWasSaved) {
  FirstStart();
  auto before = StoredProfile();
  ASSERT_NE(before, nullptr);

  const auto shot = tmp / "result.png";
  ChildProcess run;
  Start(run,
        "wait-scene MainGame within 30\n"
        "click No thanks within 60\nwait-scene ResultUI within 20\nwait 0.5\nscreenshot " +
            shot.string() + "\nwait 3600\nquit\n",
        {"--song", "lullaby", "--bot", "perfect", "--miss-at", "20"});
  // The result screen is up once its picture is written; its record goes to the disk off the
  // frame, so the kill comes once the stored profile holds the run, the journey still waiting.
  std::unique_ptr<PlayerDataModel> saved;
  const auto limit = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < limit) {
    if (fs::is_regular_file(shot)) {
      std::string error;
      saved = PlayerDataService::DecodeProfile(ReadAll(ProfileFile()), &error);
      if (saved != nullptr && saved->song_data != before->song_data) break;
    }
    std::this_thread::sleep_for(50ms);
  }
  run.Signal(SIGKILL);
  run.Wait(10s);
  EXPECT_EQ(run.termSignal(), SIGKILL) << run.Describe();
  ASSERT_TRUE(fs::is_regular_file(shot)) << run.Describe();
  ASSERT_NE(saved, nullptr);
  ASSERT_NE(saved->song_data, before->song_data) << "the run's song record was stored";

  Play("wait-scene HomeUI within 60\nwait 0.5\nquit\n");
  EXPECT_EQ(child->exitCode(), 0) << child->Describe();
  EXPECT_EQ(child->err().find("starting a new player"), std::string::npos) << child->err();
  auto after = StoredProfile();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->song_data, saved->song_data);
  EXPECT_EQ(after->level, saved->level);
}

}  // namespace
