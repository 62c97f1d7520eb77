// A game killed while it saves: the profile always reads back as the old or the new record.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "host/core/AtomicFile.hpp"
#include "player/GameConsts.hpp"
#include "player/PlayerDataService.hpp"
#include "tests/player/PlayerTestSupport.hpp"
#include "tests/support/HostTest.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::HostTest;

class ProfileCrashSafetyTest : public HostTest {};

// Reads the whole-number values the child announced; false when nothing came within the bound.
bool ReadAnnounced(int fd, std::int32_t& last, int timeoutMs) {
  bool any = false;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, any ? 0 : timeoutMs) <= 0) return any;
    std::int32_t value = 0;
    const ssize_t n = ::read(fd, &value, sizeof value);
    if (n != static_cast<ssize_t>(sizeof value)) return any;
    last = value;
    any = true;
  }
}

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
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      // Announce each value before its save starts: the file then holds it or the one before.
      for (std::int32_t value = lastStored + 1;; ++value) {
        if (::write(pipeFds[1], &value, sizeof value) != static_cast<ssize_t>(sizeof value)) {
          ::_exit(2);
        }
        service.GetPlayerData()->ruby = value;
        service.ForceSave();
      }
    }
    ::close(pipeFds[1]);
    std::int32_t announced = lastStored;
    ASSERT_TRUE(ReadAnnounced(pipeFds[0], announced, 5000)) << "the writer never started";
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ++kills;
    ReadAnnounced(pipeFds[0], announced, 0);
    ::close(pipeFds[0]);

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
