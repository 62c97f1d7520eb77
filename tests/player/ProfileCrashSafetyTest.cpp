// A game killed while it saves: the profile always reads back as the old or the new record.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "host/core/AtomicFile.hpp"
#include "player/GameConsts.hpp"
#include "player/PlayerDataService.hpp"
#include "tests/player/PlayerTestSupport.hpp"
#include "tests/support/HostTest.hpp"
#include "tests/support/KilledWriter.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::HostTest;

class ProfileCrashSafetyTest : public HostTest {};

TEST_F(ProfileCrashSafetyTest, KilledWritersNeverLeaveAHalfProfile) {
  player_test::LoadCatalogue({{11, 0}});
  PlayerDataService& service = PlayerDataService::Instance();
  service.Init();
  // A record of a few kilobytes: the flush to disk then dominates each save, so the kills land
  // in the middle of writes as often as between them.
  for (int id = 1; id <= 60; ++id)
    service.GetPlayerData()->song_data[1000 + id] =
        PlayerSongModel(1000 + id, id % 3, id % 4, id * 17);
  service.GetPlayerData()->ruby = 0;
  ASSERT_TRUE(service.ForceSave());

  std::mt19937 random(20240611u);
  std::uniform_int_distribution<int> delayUs(0, 8000);
  const fs::path profile = dataDir / std::string(GameConsts::USER_DATA_PROFILE);
  int kills = 0;
  int interrupted = 0;
  std::int32_t lastStored = 0;
  for (int round = 0; round < 200; ++round) {
    const std::optional<std::int32_t> killedAt = testing_support::KillWriterMidway(
        lastStored, std::chrono::microseconds(delayUs(random)), [&service](std::int32_t value) {
          service.GetPlayerData()->ruby = value;
          service.ForceSave();
        });
    ASSERT_TRUE(killedAt) << "the writer never started";
    ++kills;
    const std::int32_t announced = *killedAt;

    const std::optional<std::string> bytes = host::ReadWholeFile(profile);
    ASSERT_TRUE(bytes) << "round " << round;
    std::string error;
    std::unique_ptr<PlayerDataModel> stored = PlayerDataService::DecodeProfile(*bytes, &error);
    ASSERT_TRUE(stored) << "round " << round << ": " << error;
    ASSERT_TRUE(stored->ruby == announced || stored->ruby == announced - 1)
        << "round " << round << ": file holds " << stored->ruby << ", last announced " << announced;
    ASSERT_EQ(stored->song_data.size(), 61u);
    lastStored = stored->ruby;
    // Temporary files of interrupted writes: count them, then clear them away.
    for (const auto& entry : fs::directory_iterator(dataDir)) {
      if (entry.path().filename().string().rfind("ProfileService.tmp", 0) == 0) {
        ++interrupted;
        fs::remove(entry.path());
      }
    }
  }
  EXPECT_EQ(kills, 200);
  RecordProperty("interrupted_writes", interrupted);
  std::printf("killed %d writers, %d of them in the middle of a write\n", kills, interrupted);
}

}  // namespace
