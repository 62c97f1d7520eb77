// The quest service: the quest file round trip, the day change, damaged files kept aside,
// claims with their diamonds, experience and level-ups.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/core/AtomicFile.hpp"
#include "player/FileUtilities.hpp"
#include "player/GameConsts.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/DailyQuestService.hpp"
#include "tests/player/PlayerTestSupport.hpp"
#include "tests/progression/DailyQuestTestSupport.hpp"
#include "tests/support/HostTest.hpp"
#include "util/MessageBus.hpp"

namespace {

namespace fs = std::filesystem;
using quest_test::LoadQuests;
using quest_test::Thursday;
using quest_test::Wednesday;
using testing_support::HostTest;

// Checks the daily quest service across days, restarts and damaged files, with a clock the tests
// move by hand. GetDailyQuest is the centre: it loads or makes the set, replaces it on a later
// date and writes what earlier reports left pending. A report changes the set in memory and marks
// it unsaved, while a claim pays into the player record and is handed on for writing at once. The
// player service must therefore be initialised before a claim can succeed. Tables, clock and
// subscriptions are set again after a restart.
class DailyQuestServiceTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    Prepare();
  }
  // What start-up has done before the quest service runs.
  void Prepare() {
    player_test::LoadCatalogue({{1, 0}});
    // Experience needed per level, then the diamonds for reaching it. Level 1 needs 100 to become
    // level 2, which pays 7; level 2 needs another 200.
    player_test::LoadUserLevels({100, 200, 300, 0}, {0, 7, 11, 13});
    // A row gives the day, the id, what is counted, the goal, how reports combine, the diamonds,
    // the experience and the tier. Quest 3 is in tier 1 and becomes the current one once quests 1
    // and 2 are finished.
    LoadQuests({
        {"WEDNESDAY", 1, "SCORE", 700, "ADD", 10, 50, 0},
        {"WEDNESDAY", 2, "STAR_SONG", 3, "COMPARE", 20, 250, 0},
        {"WEDNESDAY", 3, "HIT_PERFECT", 100, "ADD", 30, 40, 1},
        {"THURSDAY", 4, "HEADPHONE", 1, "ADD", 5, 5, 0},
    });
    PlayerDataService::Instance().Init();
    // The lambda reads the fixture's now at each call, so a test moves time by assigning to it.
    // The value outlives a restart, but the clock has to be set again.
    service().SetClock([this] { return now; });
    for (MessageBusType type : {MessageBusType::OnClaimQuest, MessageBusType::UserLevelChanged,
                                MessageBusType::DiamondChanged}) {
      MessageBus::Instance()->Subscribe(type, recorder);
    }
  }
  void RestartGame() {
    Restart();
    Prepare();
  }
  DailyQuestService& service() { return DailyQuestService::Instance(); }
  PlayerDataModel& player() { return *PlayerDataService::Instance().GetPlayerData(); }
  fs::path questPath() const { return dataDir / "QuestService"; }
  std::string QuestBytes() const { return host::ReadWholeFile(questPath()).value_or(""); }
  // Decodes the file afresh on each call, so it shows what has been written and not what is
  // pending in memory. It throws on unreadable bytes, so a test cannot go on with an empty set.
  DailyQuestModel Stored() const {
    std::string error;
    auto model = DailyQuestService::DecodeQuests(QuestBytes(), &error);
    if (!model) throw std::runtime_error("stored quests unreadable: " + error);
    return *model;
  }
  std::vector<MessageBusType> Delivered() {
    Frames(1);
    return std::exchange(messages, {});
  }

  std::int64_t now = Wednesday();
  std::vector<MessageBusType> messages;
  MessageHandler recorder = [this](const Message& m) { messages.push_back(m.messageType); };
};

TEST_F(DailyQuestServiceTest, TheFirstUseMakesTodaysSetAndWritesItEncoded) {
  service().Init();
  ASSERT_TRUE(fs::exists(questPath()));
  // Without encryption the stored text would contain the day's name in plain sight, so the search
  // makes sense only when it is on.
  if (GameConsts::IsEncypt()) {
    EXPECT_EQ(QuestBytes().find("WEDNESDAY"), std::string::npos) << "stored in the encoded form";
  }
  const DailyQuestModel stored = Stored();
  EXPECT_EQ(stored.day_of_week, "WEDNESDAY");
  EXPECT_EQ(stored.time_start, Wednesday());
  ASSERT_EQ(stored.quest_data.size(), 3u);
  EXPECT_FALSE(service().isNeedSave);
  const std::string text = FileUtilities::DecodeData(QuestBytes());
  // Names instead of numbers keep the stored file independent of the order of the enum's values.
  EXPECT_NE(text.find(R"("status":"Lock")"), std::string::npos) << "states written by name";
}

TEST_F(DailyQuestServiceTest, ProgressSurvivesARestartAndReportsAreWrittenAtTheNextAccess) {
  // Init is not called first: the report makes today's set itself. That new set is written at
  // once, so the file below already exists, with value 0, while the 500 is only in memory.
  service().ReportDailyQuest(DAILYQUEST_PARAM::SCORE, 500);
  EXPECT_TRUE(service().isNeedSave) << "a report does not write";
  EXPECT_EQ(Stored().quest_data[0].value, 0);
  // The report first writes what is pending and then adds its own progress, so the file gets the
  // 500 while these 2 stars are still only in memory.
  service().ReportDailyQuest(DAILYQUEST_PARAM::STAR_SONG, 2);
  EXPECT_EQ(Stored().quest_data[0].value, 500) << "the next access writes the first report";
  EXPECT_EQ(Stored().quest_data[1].value, 0);
  service().Save();
  EXPECT_FALSE(service().isNeedSave);

  // Late on the same date, so the restarted service must go on with the stored set.
  now = Wednesday(23);
  RestartGame();
  DailyQuestModel* model = service().GetDailyQuest();
  EXPECT_EQ(model->time_start, Wednesday()) << "same day: the stored set is kept";
  EXPECT_EQ(model->quest_data[0].value, 500);
  EXPECT_EQ(model->quest_data[1].value, 2);
  // ADD sums the reports: 500 from before the restart and 300 now make 800, which passes the goal
  // of 700.
  service().ReportDailyQuest(DAILYQUEST_PARAM::SCORE, 300);
  EXPECT_EQ(model->quest_data[0].status, DailyQuestStatus::Finished);
  // Called for its side effect: this access writes the report that finished the quest.
  service().GetDailyQuest();
  EXPECT_EQ(Stored().quest_data[0].status, DailyQuestStatus::Finished);
}

TEST_F(DailyQuestServiceTest, ANewDayStartsAFreshSet) {
  service().ReportDailyQuest(DAILYQUEST_PARAM::SCORE, 800);
  service().Save();
  now = Thursday(0);
  // The report notices the new day itself and replaces the set before counting. Only Thursday's
  // rows contain a HEADPHONE quest, so counting against the old set would lose this report.
  service().ReportDailyQuest(DAILYQUEST_PARAM::HEADPHONE, 1);
  DailyQuestModel* model = service().GetDailyQuest();
  EXPECT_EQ(model->day_of_week, "THURSDAY");
  EXPECT_EQ(model->time_start, Thursday(0));
  ASSERT_EQ(model->quest_data.size(), 1u);
  EXPECT_EQ(model->quest_data[0].id, 4);
  EXPECT_EQ(model->quest_data[0].status, DailyQuestStatus::Finished);
  EXPECT_EQ(Stored().day_of_week, "THURSDAY");
  EXPECT_FALSE(service().OnClaim(1)) << "yesterday's finished quest is gone";
}

TEST_F(DailyQuestServiceTest, ASetMadeWithoutTheTableStartsOnceTheTableIsThere) {
  // Held here so that the same table can be put back after the manager's pointer is reset.
  const auto table = ConfigManager::Instance().configDailyQuest;
  ConfigManager::Instance().configDailyQuest.reset();
  EXPECT_TRUE(service().GetDailyQuest()->quest_data.empty());
  EXPECT_TRUE(log.Contains(host::LogLevel::Warning, "No quest table"));
  ConfigManager::Instance().configDailyQuest = table;
  // Still the same day, yet the set is made again: an empty set must not use up the day when the
  // table arrives late.
  EXPECT_EQ(service().GetDailyQuest()->quest_data.size(), 3u);
  EXPECT_EQ(Stored().quest_data.size(), 3u);
  service().ReportDailyQuest(DAILYQUEST_PARAM::SCORE, 100);
  EXPECT_EQ(service().GetDailyQuest()->quest_data[0].value, 100) << "a full set is kept";
}

TEST_F(DailyQuestServiceTest, AClockPutBackADayKeepsTheDaysSet) {
  now = Thursday();
  service().ReportDailyQuest(DAILYQUEST_PARAM::HEADPHONE, 1);
  const std::int64_t start = service().GetDailyQuest()->time_start;
  now = Wednesday();
  EXPECT_EQ(service().GetDailyQuest()->day_of_week, "THURSDAY");
  EXPECT_EQ(service().GetDailyQuest()->time_start, start) << "no second set for one real day";
  EXPECT_TRUE(log.Contains(host::LogLevel::Warning, "a day before the quests' day"));
}

// The clock and the time zone moved back and forth across midnight: each step names the local
// time the clock reads and the set's day it must give. A set starts only on a date after both
// the set's and the latest one the game used, so two days' quests never come in one real day.
TEST_F(DailyQuestServiceTest, ClockAndZoneMovesStartASetOnlyOnALaterDate) {
  struct Step {
    const char* what;
    std::int64_t clock;
    const char* day;
    bool fresh;  // a new set started at this step
  };
  const std::int64_t wed = DateTimeTicks::FromCivil(2026, 12, 23);
  const std::int64_t hour = 3600 * DateTimeTicks::kTicksPerSecond;
  // The offsets count hours from Wednesday 00:00: 25 is Thursday 01:00, 23 is Wednesday 23:00
  // again, 34 is Thursday 10:00, -24 is Tuesday 00:00 and 50 is Friday 02:00. The last step is
  // also a Friday, so the day's name alone could not show a wrongly started set.
  const Step steps[] = {
      {"Wednesday morning", wed + 10 * hour, "WEDNESDAY", true},
      {"the zone moved east past midnight", wed + 25 * hour, "THURSDAY", true},
      {"the zone moved back west", wed + 23 * hour, "THURSDAY", false},
      {"the real Thursday morning", wed + 34 * hour, "THURSDAY", false},
      {"the clock set back two days", wed - 24 * hour, "THURSDAY", false},
      {"Friday", wed + 50 * hour, "FRIDAY", true},
      {"a year back", DateTimeTicks::FromCivil(2025, 12, 26, 10), "FRIDAY", false},
  };
  // No step's clock gives -1, so the first set counts as new.
  std::int64_t start = -1;
  for (const Step& step : steps) {
    now = step.clock;
    const DailyQuestModel* set = service().GetDailyQuest();
    EXPECT_EQ(set->day_of_week, step.day) << step.what;
    // A set is recognised by its start time, which stays fixed while the same set is kept.
    EXPECT_EQ(set->time_start != start, step.fresh) << step.what;
    start = set->time_start;
  }
  // The mark that guards it is the player record's, kept for the next start.
  EXPECT_EQ(PlayerDataService::Instance().GetPlayerData()->clock_mark, wed + 50 * hour);
}

TEST_F(DailyQuestServiceTest, TheSameDayOfAnotherYearIsANewDay) {
  service().Init();
  now = DateTimeTicks::FromCivil(2027, 12, 23, 10);  // same day of the year, a year on
  // The full date has to be compared: 23 December is day 357 in both years, so the day of the year
  // alone would keep the old set.
  EXPECT_EQ(service().GetDailyQuest()->time_start, now);
}

TEST_F(DailyQuestServiceTest, ADamagedFileIsKeptAsideAndAFreshSetStarts) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The rows fail at different depths: bytes that are no quest file, a wrong type, a state name
  // that does not exist, a missing day and JSON cut off in the middle. An empty object is damage
  // too, since a set without a day cannot be placed on a date.
  const std::vector<Case> cases = {
      {"garbage", "\x01\x02not a quest file at all"},
      {"JSON of the wrong shape", FileUtilities::EncodeData(R"({"quest_data":5})")},
      {"an unknown state", FileUtilities::EncodeData(
                               R"({"day_of_week":"WEDNESDAY","status":"Maybe","quest_data":[]})")},
      {"no day", FileUtilities::EncodeData("{}")},
      {"cut short", QuestBytes().empty() ? std::string("{\"day_of_week\":\"WEDN") : QuestBytes()},
  };
  int copy = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(FileUtilities::SaveFile(c.bytes, GameConsts::USER_DATA_DAILYQUEST));
    log.Clear();
    // The set of the round before is still in memory, and only a restarted service reads the file
    // again.
    RestartGame();
    DailyQuestModel* model = service().GetDailyQuest();
    EXPECT_TRUE(log.Contains(host::LogLevel::Error, "Super Bug DailyMission decode"));
    EXPECT_EQ(model->day_of_week, "WEDNESDAY");
    EXPECT_EQ(model->quest_data.size(), 3u);
    EXPECT_EQ(Stored().day_of_week, "WEDNESDAY") << "a fresh set replaces it";
    // Each round expects the next copy name, because copies from earlier rounds stay in the
    // folder.
    const fs::path kept = dataDir / DailyQuestService::RejectedQuestName(copy++);
    EXPECT_EQ(host::ReadWholeFile(kept).value_or(""), c.bytes) << "the old bytes are kept";
    EXPECT_TRUE(log.Contains(kept.string()));
  }
}

TEST_F(DailyQuestServiceTest, AnUnreadableFileIsMovedAsideNotWrittenOver) {
  fs::create_directories(questPath() / "inside");  // there, but no file can be read from it
  service().Init();
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "Super Bug DailyMission decode"));
  // The folder is moved whole, since there are no bytes that could be copied. Its name is then
  // free for the new quest file.
  EXPECT_TRUE(fs::is_directory(dataDir / "QuestService.bad" / "inside"));
  EXPECT_EQ(Stored().day_of_week, "WEDNESDAY");
}

TEST_F(DailyQuestServiceTest, WhileTheOldFileCannotBeKeptItIsNotReplaced) {
  const std::string damaged = "damaged";
  ASSERT_TRUE(FileUtilities::SaveFile(damaged, GameConsts::USER_DATA_DAILYQUEST));
  // Every copy name taken: nowhere to keep the old bytes.
  for (int i = 0; i < DailyQuestService::kMaxRejectedCopies; ++i) {
    ASSERT_TRUE(FileUtilities::SaveFile("older", DailyQuestService::RejectedQuestName(i)));
  }
  DailyQuestModel* model = service().GetDailyQuest();
  EXPECT_EQ(model->day_of_week, "WEDNESDAY") << "play goes on with today's set in memory";
  EXPECT_EQ(QuestBytes(), damaged);
  // The set still waits to be written, so the mark stays until the old bytes have been kept.
  EXPECT_TRUE(service().isNeedSave);
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "could not be kept"));

  // With name 7 free, the next write first keeps the damaged bytes there and then stores the set,
  // including the 100 reported in between.
  fs::remove(dataDir / DailyQuestService::RejectedQuestName(7));
  service().ReportDailyQuest(DAILYQUEST_PARAM::SCORE, 100);
  service().Save();
  EXPECT_EQ(host::ReadWholeFile(dataDir / "QuestService.bad.7").value_or(""), damaged);
  EXPECT_EQ(Stored().quest_data[0].value, 100) << "progress made meanwhile is written";
}

TEST_F(DailyQuestServiceTest, OnlyAFinishedQuestCanBeClaimedAndOnlyOnce) {
  service().ReportDailyQuest(DAILYQUEST_PARAM::SCORE, 300);
  const std::int32_t rubyBefore = player().ruby;

  DailyQuestClaimResult running = service().ClaimQuest(1);
  EXPECT_FALSE(running.claimed);
  EXPECT_EQ(player().ruby, rubyBefore);
  // OnClaimQuest is sent for a refused claim too, so the message alone does not mean that
  // something was paid.
  EXPECT_EQ(Delivered(), std::vector<MessageBusType>{MessageBusType::OnClaimQuest});

  // 300 and 400 make exactly 700: reaching the goal is enough, it need not be passed.
  service().ReportDailyQuest(DAILYQUEST_PARAM::SCORE, 400);
  DailyQuestClaimResult first = service().ClaimQuest(1);
  EXPECT_TRUE(first.claimed);
  EXPECT_EQ(first.rubyReward, 10);
  EXPECT_EQ(first.expReward, 50);
  EXPECT_TRUE(first.levelsReached.empty());
  EXPECT_EQ(player().ruby, rubyBefore + 10);
  // This field holds the experience still missing for the next level, so it goes down as
  // experience is gained.
  EXPECT_EQ(player().exp_next_level, 50) << "need(1) 100 less 50";
  // Handed to the writer thread at once; on disk once it has written.
  PlayerDataService::Instance().FlushWrites();
  EXPECT_EQ(Stored().quest_data[0].status, DailyQuestStatus::Claimed) << "written at once";
  EXPECT_EQ(Delivered(), (std::vector<MessageBusType>{MessageBusType::OnClaimQuest,
                                                      MessageBusType::DiamondChanged}));

  // The quest is now Claimed and no longer Finished, so a second claim pays nothing.
  DailyQuestClaimResult second = service().ClaimQuest(1);
  EXPECT_FALSE(second.claimed);
  EXPECT_EQ(player().ruby, rubyBefore + 10);
  EXPECT_FALSE(service().OnClaim(42)) << "not in today's set";

  // The experience is in the saved profile, not only in memory.
  RestartGame();
  EXPECT_EQ(player().exp_next_level, 50);
  EXPECT_EQ(player().ruby, rubyBefore + 10);
}

TEST_F(DailyQuestServiceTest, AClaimBeforeThePlayerRecordExistsKeepsTheQuestClaimable) {
  service().ReportDailyQuest(DAILYQUEST_PARAM::SCORE, 700);
  service().Save();
  Restart();  // a fresh process: the quest table and clock again, but no player service yet
  LoadQuests({{"WEDNESDAY", 1, "SCORE", 700, "ADD", 10, 50, 0}});
  service().SetClock([this] { return now; });
  // The claim is refused before the quest's state changes. Marking it Claimed with no record to
  // pay into would lose the reward, so it must stay Finished in memory and on disk.
  EXPECT_FALSE(service().ClaimQuest(1).claimed);
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "no player record"));
  EXPECT_EQ(service().GetDailyQuest()->quest_data[0].status, DailyQuestStatus::Finished);
  EXPECT_EQ(Stored().quest_data[0].status, DailyQuestStatus::Finished);
}

TEST_F(DailyQuestServiceTest, AClaimThatGainsLevelsPaysEachLevelOnceInOrder) {
  // A single report of 3 reaches the goal of 3, so the quest can be claimed straight away.
  service().ReportDailyQuest(DAILYQUEST_PARAM::STAR_SONG, 3);
  // 250 experience from level 1 (need 100, then 200): level 2 with 50 missing.
  DailyQuestClaimResult result = service().ClaimQuest(2);
  ASSERT_TRUE(result.claimed);
  EXPECT_EQ(result.levelsReached, std::vector<std::int32_t>{2});
  EXPECT_EQ(player().level, 2);
  EXPECT_EQ(player().exp_next_level, 50);
  // 20 from the quest and 7 for reaching level 2. Level 3 is not reached, so its 11 are not paid.
  EXPECT_EQ(player().ruby, 20 + 7);
  EXPECT_EQ(Delivered(), (std::vector<MessageBusType>{
                             MessageBusType::OnClaimQuest, MessageBusType::DiamondChanged,
                             MessageBusType::DiamondChanged, MessageBusType::UserLevelChanged}))
      << "the quest's diamonds, the level's, then the level change";
}

TEST_F(DailyQuestServiceTest, CurrentQuestAndRewardsFollowTheSet) {
  // GetRubyReward neither loads nor makes a set, unlike GetCurrentQuest on the next line, so it
  // answers 0 until something else has done so.
  EXPECT_EQ(service().GetRubyReward(1), 0) << "no set in memory yet";
  QuestElementModel* current = service().GetCurrentQuest();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->id, 1);
  EXPECT_EQ(service().GetRubyReward(3), 30);
  EXPECT_EQ(service().GetExpReward(3), 40);
  EXPECT_EQ(service().GetRubyReward(4), 0) << "Thursday's quest is not in today's set";
  service().ReportDailyQuest(DAILYQUEST_PARAM::SCORE, 700);
  service().ReportDailyQuest(DAILYQUEST_PARAM::STAR_SONG, 3);
  // Quests 1 and 2 are both finished, so the current quest moves on to tier 1.
  EXPECT_EQ(service().GetCurrentQuest()->id, 3);
  service().ReportDailyQuest(DAILYQUEST_PARAM::HIT_PERFECT, 100);
  // The state of the whole set, which is Finished now that all three quests are.
  EXPECT_EQ(service().GetQuestStatus(), DailyQuestStatus::Finished);
  EXPECT_EQ(service().GetCurrentQuest()->id, 3) << "past the last tier: the last quest";

  now = DateTimeTicks::FromCivil(2026, 12, 28);  // a Monday without rows
  // The new day's set is empty, so there is no quest to point to and callers have to expect null.
  EXPECT_EQ(service().GetCurrentQuest(), nullptr);
}

TEST_F(DailyQuestServiceTest, SetNewDataReplacesAndWrites) {
  // Building the model from a time fills it with that day's quests, which is why index 1, quest 2,
  // can be set on the next line.
  DailyQuestModel model(Wednesday());
  model.quest_data[1].value = 2;
  service().SetNewData(model);
  // Read from disk with no Save or further access in between: unlike a report, SetNewData writes
  // by itself.
  EXPECT_EQ(Stored().quest_data[1].value, 2);
  // The model carries today's date, so this access keeps it and does not start another set.
  EXPECT_EQ(service().GetDailyQuest()->quest_data[1].value, 2);
}

}  // namespace
