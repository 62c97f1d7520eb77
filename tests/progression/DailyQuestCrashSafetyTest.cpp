// A game killed while it writes the day's quests: the file always reads back as the old or
// the new set, never as a damaged one that would cost the day's progress.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "host/core/AtomicFile.hpp"
#include "player/GameConsts.hpp"
#include "progression/DailyQuestService.hpp"
#include "tests/progression/DailyQuestTestSupport.hpp"
#include "tests/support/HostTest.hpp"
#include "tests/support/KilledWriter.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::HostTest;

// Kills a saving writer after a random delay, a hundred times over, and decodes the quest file
// after each kill. Every save is preceded by a one-point report, so the first quest's value tells
// which save the file holds. That value is also where the next round starts.
class DailyQuestCrashSafetyTest : public HostTest {};

TEST_F(DailyQuestCrashSafetyTest, KilledWritersNeverLeaveADamagedQuestFile) {
  std::vector<quest_test::Row> rows;
  for (int id = 1; id <= 40; ++id) {
    // The huge target keeps the quests from finishing, since a finished quest takes no more
    // points. Tiers run from 0 to 3, and the set is ordered by tier, so its first quest is an open
    // one of tier 0.
    rows.push_back({"WEDNESDAY", id, "SCORE", 2000000000, "ADD", id, id, id % 4});
  }
  quest_test::LoadQuests(rows);
  DailyQuestService& service = DailyQuestService::Instance();
  service.SetClock([] { return quest_test::Wednesday(); });
  // This access also writes the new set, so there is a file to read even if the first writer dies
  // early.
  ASSERT_EQ(service.GetDailyQuest()->quest_data.size(), 40u);

  std::mt19937 random(20261224u);
  std::uniform_int_distribution<int> delayUs(0, 6000);
  const fs::path file = dataDir / std::string(GameConsts::USER_DATA_DAILYQUEST);
  std::int32_t lastStored = 0;
  for (int round = 0; round < 100; ++round) {
    // The child's copy starts from what the file holds and reports one point before each save.
    const std::optional<std::int32_t> killedAt = testing_support::KillWriterMidway(
        lastStored, std::chrono::microseconds(delayUs(random)),
        [&service, lastStored](std::int32_t value) {
          // The parent's set never sees the child's progress, so the first call must put it back.
          // With 7 stored, value 8 sets 7 and the report makes it 8.
          if (value == lastStored + 1) service.GetDailyQuest()->quest_data[0].value = lastStored;
          service.ReportDailyQuest(DAILYQUEST_PARAM::SCORE, 1);
          service.Save();
        });
    ASSERT_TRUE(killedAt) << "the writer never started";
    const std::int32_t announced = *killedAt;

    const std::optional<std::string> bytes = host::ReadWholeFile(file);
    ASSERT_TRUE(bytes) << "round " << round;
    std::string error;
    std::unique_ptr<DailyQuestModel> stored = DailyQuestService::DecodeQuests(*bytes, &error);
    ASSERT_TRUE(stored) << "round " << round << ": " << error;
    ASSERT_EQ(stored->quest_data.size(), 40u);
    const std::int32_t value = stored->quest_data[0].value;
    // If 8 was announced last, the file holds 8 when that save got through and 7 when it did not.
    ASSERT_TRUE(value == announced || value == announced - 1)
        << "round " << round << ": file holds " << value << ", last announced " << announced;
    lastStored = value;
    for (const auto& entry : fs::directory_iterator(dataDir)) {
      if (entry.path().filename().string().rfind("QuestService.tmp", 0) == 0) {
        fs::remove(entry.path());
      }
    }
  }
  EXPECT_FALSE(fs::exists(dataDir / "QuestService.bad")) << "no write was ever refused";
}

}  // namespace
