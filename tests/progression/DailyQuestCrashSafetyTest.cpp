// A game killed while it writes the day's quests: the file always reads back as the old or
// the new set, never as a damaged one that would cost the day's progress.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "host/core/AtomicFile.hpp"
#include "player/GameConsts.hpp"
#include "progression/DailyQuestService.hpp"
#include "tests/progression/DailyQuestTestSupport.hpp"
#include "tests/support/HostTest.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::HostTest;

class DailyQuestCrashSafetyTest : public HostTest {};

// The last progress value the child announced; false when nothing came within the bound.
bool ReadAnnounced(int fd, std::int32_t& last, int timeoutMs) {
  bool any = false;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, any ? 0 : timeoutMs) <= 0) return any;
    std::int32_t value = 0;
    if (::read(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) return any;
    last = value;
    any = true;
  }
}

TEST_F(DailyQuestCrashSafetyTest, KilledWritersNeverLeaveADamagedQuestFile) {
  std::vector<quest_test::Row> rows;
  for (int id = 1; id <= 40; ++id) {
    rows.push_back({"WEDNESDAY", id, "SCORE", 2000000000, "ADD", id, id, id % 4});
  }
  quest_test::LoadQuests(rows);
  DailyQuestService& service = DailyQuestService::Instance();
  service.SetClock([] { return quest_test::Wednesday(); });
  ASSERT_EQ(service.GetDailyQuest()->quest_data.size(), 40u);

  std::mt19937 random(20261224u);
  std::uniform_int_distribution<int> delayUs(0, 6000);
  const fs::path file = dataDir / std::string(GameConsts::USER_DATA_DAILYQUEST);
  std::int32_t lastStored = 0;
  for (int round = 0; round < 100; ++round) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      service.GetDailyQuest()->quest_data[0].value = lastStored;
      // Each value is announced before its write starts: the file holds it or the one before.
      for (std::int32_t value = lastStored + 1;; ++value) {
        if (::write(pipeFds[1], &value, sizeof value) != static_cast<ssize_t>(sizeof value)) {
          ::_exit(2);
        }
        service.ReportDailyQuest(DAILYQUEST_PARAM::SCORE, 1);
        service.Save();
      }
    }
    ::close(pipeFds[1]);
    std::int32_t announced = lastStored;
    ASSERT_TRUE(ReadAnnounced(pipeFds[0], announced, 5000)) << "the writer never started";
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ReadAnnounced(pipeFds[0], announced, 0);
    ::close(pipeFds[0]);

    const std::optional<std::string> bytes = host::ReadWholeFile(file);
    ASSERT_TRUE(bytes) << "round " << round;
    std::string error;
    std::unique_ptr<DailyQuestModel> stored = DailyQuestService::DecodeQuests(*bytes, &error);
    ASSERT_TRUE(stored) << "round " << round << ": " << error;
    ASSERT_EQ(stored->quest_data.size(), 40u);
    const std::int32_t value = stored->quest_data[0].value;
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
