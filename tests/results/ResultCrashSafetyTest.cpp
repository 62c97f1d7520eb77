// A game killed at a random moment while result screens follow each other: the profile always
// reads back, with the best score of the last finished screen or the one being written, and with
// the level and the diamonds it paid written together.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "host/core/AtomicFile.hpp"
#include "player/FileWriteQueue.hpp"
#include "player/GameConsts.hpp"
#include "tests/results/ResultTestSupport.hpp"
#include "tests/support/KilledWriter.hpp"

namespace {

namespace fs = std::filesystem;
using result_test::ResultTest;

class ResultCrashSafetyTest : public ResultTest {};

TEST_F(ResultCrashSafetyTest, KilledDuringTheResultSequenceTheProfileAlwaysReadsBack) {
  // Levels every 2000 experience, each paying its own number in diamonds.
  std::string text = "level\texpTotal\texpNext\tcoin\truby\tsong\n";
  for (int level = 1; level <= 400; ++level) {
    text += std::to_string(level) + "\t0\t2000\t0\t" + std::to_string(level) + "\t\n";
  }
  auto table = std::make_shared<ConfigUserLevel>();
  ASSERT_TRUE(table->AppendConfigFromData(text, nullptr));
  ConfigManager::Instance().configUserLevel = table;
  // A profile of a few kilobytes, so kills land inside writes as well as between them.
  for (int id = 1; id <= 60; ++id) {
    record().song_data[1000 + id] = PlayerSongModel(1000 + id, id % 3, id % 4, id * 17);
  }
  record().ExpNextLevel(2000);
  ASSERT_TRUE(PlayerDataService::Instance().ForceSave());
  ASSERT_FALSE(FileWriteQueue::InUse()) << "a child must start its own writer thread";

  const fs::path profile = dataDir / std::string(GameConsts::USER_DATA_PROFILE);
  const fs::path quests = dataDir / std::string(GameConsts::USER_DATA_DAILYQUEST);
  std::mt19937 random(20261224u);
  std::uniform_int_distribution<int> delayUs(0, 20000);
  std::int32_t lastStored = 0;
  int interrupted = 0;
  for (int round = 0; round < 120; ++round) {
    const std::optional<std::int32_t> killedAt = testing_support::KillWriterMidway(
        lastStored, std::chrono::microseconds(delayUs(random)), [this](std::int32_t value) {
          FakeRun(value, 1 + value % 6, value % 50, 3, 1);
          manager().OpenScene(Scenes::ResultUI);
          Frames(1);
          PlayerDataService::Instance().FlushWrites();
        });
    ASSERT_TRUE(killedAt) << "the child never started";
    const std::optional<std::string> bytes = host::ReadWholeFile(profile);
    ASSERT_TRUE(bytes) << "round " << round;
    std::string error;
    std::unique_ptr<PlayerDataModel> stored = PlayerDataService::DecodeProfile(*bytes, &error);
    ASSERT_TRUE(stored) << "round " << round << ": " << error;
    ASSERT_EQ(stored->song_data.size(), 61u);
    const std::int32_t best = stored->song_data.count(7) ? stored->song_data.at(7).score : 0;
    ASSERT_TRUE(best == *killedAt || best == *killedAt - 1 || best == lastStored)
        << "round " << round << ": best " << best << ", announced " << *killedAt;
    // Each level reached paid its number: diamonds and level were written together.
    std::int32_t paid = 0;
    for (int level = 2; level <= stored->level; ++level) paid += level;
    ASSERT_EQ(stored->ruby, paid) << "round " << round << " at level " << stored->level;
    if (const std::optional<std::string> q = host::ReadWholeFile(quests)) {
      std::string why;
      ASSERT_TRUE(DailyQuestService::DecodeQuests(*q, &why)) << "round " << round << ": " << why;
    }
    lastStored = best;
    for (const auto& entry : fs::directory_iterator(dataDir)) {
      if (entry.path().filename().string().find(".tmp") != std::string::npos) {
        ++interrupted;
        fs::remove(entry.path());
      }
    }
  }
  EXPECT_GT(lastStored, 0) << "the children stored results";
  RecordProperty("interrupted_writes", interrupted);
  std::printf("killed 120 result sequences, %d of them in the middle of a write\n", interrupted);
}

}  // namespace
