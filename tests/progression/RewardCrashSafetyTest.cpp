// A game killed at random moments while it pays: weekly rewards collected one after another,
// quests claimed one after another, and continues bought one after another. After each kill the
// next start settles what the kill left (the payment journals against the profile), and the server
// offers again every weekly reward it never heard was paid: in the end each reward is paid exactly
// once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game/ContinuePopUpController.hpp"
#include "player/FileWriteQueue.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/DailyQuestService.hpp"
#include "progression/WeeklyRewardSchedule.hpp"
#include "tests/player/PlayerTestSupport.hpp"
#include "tests/progression/DailyQuestTestSupport.hpp"
#include "tests/support/HostTest.hpp"
#include "tests/support/KilledWriter.hpp"

namespace {

using testing_support::HostTest;

class RewardCrashSafetyTest : public HostTest {
 protected:
  // A start of the game on the data folder: the stored profile (and the quests) read back.
  void Start() {
    Restart();
    player_test::LoadCatalogue({{11, 0}});
    PlayerDataService::Instance().Init();
  }
  PlayerDataModel& record() { return *PlayerDataService::Instance().GetPlayerData(); }
  static std::string Id(int round, std::int32_t value) {
    return "w" + std::to_string(round) + "-" + std::to_string(value);
  }
};

TEST_F(RewardCrashSafetyTest, WeeklyRewardsKilledMidPaymentArePaidExactlyOnce) {
  constexpr std::int32_t kRuby = 10;
  Start();
  const std::int32_t earnedAtStart = record().rubies_achive;
  ASSERT_FALSE(FileWriteQueue::InUse()) << "a child must start its own writer thread";
  std::int32_t offeredTotal = 0;
  std::mt19937 random(20270105u);
  std::uniform_int_distribution<int> delayUs(0, 40000);
  int killedWithAJournal = 0;
  for (int round = 0; round < 40; ++round) {
    // The child collects reward after reward; none reaches the server, which offers them all
    // again at the next check.
    const std::optional<std::int32_t> announced = testing_support::KillWriterMidway(
        0, std::chrono::microseconds(delayUs(random)), [round](std::int32_t value) {
          PlayerDataService::OffFrameSave hold;
          WeeklyRewardSchedule::Collect(
              DataWeeklyReward(WeeklyRewardType::beginner, kRuby, Id(round, value)));
        });
    ASSERT_TRUE(announced) << "the payer never started";
    std::vector<DataWeeklyReward> offered;
    for (std::int32_t value = 1; value <= *announced; ++value) {
      offered.emplace_back(WeeklyRewardType::beginner, kRuby, Id(round, value));
    }
    offeredTotal += kRuby * *announced;

    Start();
    if (!WeeklyRewardSchedule::LoadJournal().payments.empty()) ++killedWithAJournal;
    const std::vector<std::string> paid = WeeklyRewardSchedule::SettlePaid(offered);
    for (const DataWeeklyReward& reward : offered) {
      PlayerDataService::OffFrameSave hold;
      WeeklyRewardSchedule::Collect(reward);
    }
    // The server hears of every one now; the journal empties.
    std::vector<std::string> all = paid;
    for (const DataWeeklyReward& reward : offered) all.push_back(reward.rewardId);
    WeeklyRewardSchedule::Acknowledged(all);
    FileWriteQueue::Instance().Flush();
    ASSERT_EQ(record().rubies_achive - earnedAtStart, offeredTotal)
        << "round " << round << ": " << *announced << " offered, " << paid.size()
        << " already paid";
    ASSERT_TRUE(WeeklyRewardSchedule::LoadJournal().payments.empty()) << "round " << round;
    Start();  // the next child starts its own writer thread
    ASSERT_FALSE(FileWriteQueue::InUse());
  }
  std::printf("killed 40 payers, %d of them after payments the server had not heard of\n",
              killedWithAJournal);
}

TEST_F(RewardCrashSafetyTest, QuestClaimsKilledMidPaymentArePaidExactlyOnce) {
  std::vector<quest_test::Row> rows;
  for (int id = 1; id <= 30; ++id) rows.push_back({"WEDNESDAY", id, "SCORE", 1, "ADD", id, 0, 0});
  Start();
  quest_test::LoadQuests(rows);
  DailyQuestService::Instance().SetClock([] { return quest_test::Wednesday(); });
  DailyQuestModel* set = DailyQuestService::Instance().GetDailyQuest();
  ASSERT_EQ(set->quest_data.size(), 30u);
  for (QuestElementModel& quest : set->quest_data) quest.status = DailyQuestStatus::Finished;
  ASSERT_TRUE(DailyQuestService::Instance().ForceSave());
  const std::int32_t earnedAtStart = record().rubies_achive;
  ASSERT_FALSE(FileWriteQueue::InUse()) << "a child must start its own writer thread";

  std::mt19937 random(20270106u);
  std::uniform_int_distribution<int> delayUs(0, 3000);
  for (int round = 0; round < 30; ++round) {
    // The child claims the quests still open, one after another.
    const std::optional<std::int32_t> announced = testing_support::KillWriterMidway(
        0, std::chrono::microseconds(delayUs(random)), [](std::int32_t) {
          for (QuestElementModel& quest :
               DailyQuestService::Instance().GetDailyQuest()->quest_data) {
            if (quest.status != DailyQuestStatus::Finished) continue;
            DailyQuestService::Instance().ClaimQuest(quest.id);
            return;
          }
        });
    ASSERT_TRUE(announced) << "the claimer never started";
    Start();
    quest_test::LoadQuests(rows);
    DailyQuestService::Instance().SetClock([] { return quest_test::Wednesday(); });
    std::int32_t claimed = 0;
    for (const QuestElementModel& quest :
         DailyQuestService::Instance().GetDailyQuest()->quest_data) {
      if (quest.status == DailyQuestStatus::Claimed) claimed += quest.id;  // its diamonds
    }
    ASSERT_EQ(record().rubies_achive - earnedAtStart, claimed)
        << "round " << round << ": the diamonds paid are those of the quests marked claimed";
    if (FileWriteQueue::InUse()) FileWriteQueue::Instance().Flush();
    Start();  // the next child starts its own writer thread
    quest_test::LoadQuests(rows);
    DailyQuestService::Instance().SetClock([] { return quest_test::Wednesday(); });
    ASSERT_FALSE(FileWriteQueue::InUse());
  }
}

// A continue takes its price once: after each kill the diamonds spent are a whole number of
// prices, the continues the child was paying for (the last one announced, or the one before).
TEST_F(RewardCrashSafetyTest, ContinuesKilledMidPaymentArePaidExactlyOnce) {
  constexpr std::int32_t kPrice = 7;
  Start();
  record().Ruby(1000000);
  ASSERT_TRUE(PlayerDataService::Instance().ForceSave());
  const std::int32_t spentAtStart = record().rubies_spend;
  ASSERT_FALSE(FileWriteQueue::InUse()) << "a child must start its own writer thread";
  std::mt19937 random(20270107u);
  std::uniform_int_distribution<int> delayUs(0, 20000);
  std::int32_t paidInAll = 0;
  for (int round = 0; round < 30; ++round) {
    const std::int32_t before = record().ruby;
    const std::optional<std::int32_t> announced = testing_support::KillWriterMidway(
        0, std::chrono::microseconds(delayUs(random)),
        [](std::int32_t) { ContinuePopUpController::PayForContinue(kPrice); });
    ASSERT_TRUE(announced) << "the payer never started";
    Start();
    const std::int32_t spent = before - record().ruby;
    ASSERT_EQ(spent % kPrice, 0) << "round " << round << ": " << spent << " diamonds spent";
    const std::int32_t paid = spent / kPrice;
    EXPECT_TRUE(paid == *announced || paid == *announced - 1)
        << "round " << round << ": " << paid << " continues paid, " << *announced << " bought";
    EXPECT_EQ(record().rubies_spend - spentAtStart, -(paidInAll + paid) * kPrice)
        << "round " << round;
    paidInAll += paid;
    ASSERT_FALSE(FileWriteQueue::InUse());
  }
  std::printf("killed 30 continue payers after %d continues in all\n", paidInAll);
}

}  // namespace
