// The action log: counters kept across a restart, marks and resets, and a file that cannot be
// read starting a fresh record while the old file is kept aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analytics/LogActionService.hpp"
#include "player/FileUtilities.hpp"
#include "player/GameConsts.hpp"
#include "tests/support/HostTest.hpp"

namespace {

// Changes the action log through its model, restarts the host and checks what came back from disk,
// which shows what was really saved. Setters mark the record as changed, IsCheckNeedSave writes a
// marked record, and ForceSave and ResetLogModel are used where a test needs the file written.
// Files that cannot be read are planted before Init, and both the fresh record and the copy kept
// aside are checked.
class LogActionServiceTest : public testing_support::HostTest {
 protected:
  // Fetches the model on each call. A reference kept across Restart would point at the old
  // service's record, which is why tests take a new one afterwards.
  LogActionModel& log_() { return *LogActionService::Instance().GetLogAction(); }
  std::filesystem::path File() const { return dataDir / GameConsts::USER_LOG_ACTION; }
};

TEST_F(LogActionServiceTest, CountersSurviveARestart) {
  LogActionService::Instance().Init();
  LogActionModel& model = log_();
  // The field is named by a member pointer, so one setter can compare, store and mark for any
  // counter of that type.
  model.SetCounter(&LogActionModel::video_ads, 3);
  model.SetCounter(&LogActionModel::play_hard, 7);
  model.SetCounter(&LogActionModel::average_normal, 55);
  model.SetTime(&LogActionModel::total_time_in_game, 321.5f);
  model.AddSongPlay("lullaby");
  model.AddSongPlay("lullaby");
  model.AddItemSpendRuby("life");
  model.AddSongDownloadTime("odetojoy", 1.25f);
  // Writes into the map directly, without a setter. It is saved below because the setters above
  // have already marked the record.
  model.GetLogMaxStar()[4] = 3;
  LogActionService::Instance().IsCheckNeedSave();

  Restart();
  LogActionModel& again = log_();
  EXPECT_EQ(again.video_ads, 3);
  EXPECT_EQ(again.play_hard, 7);
  EXPECT_EQ(again.average_normal, 55);
  // An average that was never set reads -1, which keeps it apart from a real average of 0.
  EXPECT_EQ(again.average_easy, -1);
  EXPECT_FLOAT_EQ(again.total_time_in_game, 321.5f);
  EXPECT_EQ(again.song_play.at("lullaby"), 2);
  EXPECT_EQ(again.item_spend_ruby.at("life"), 1);
  EXPECT_FLOAT_EQ(again.song_download_time.at("odetojoy"), 1.25f);
  EXPECT_EQ(again.GetLogMaxStar().at(4), 3);
  EXPECT_FALSE(again.is_need_save) << "the file never says it needs saving";
  EXPECT_TRUE(again.HasUpdateData());
  // The file is the encoded form, not readable JSON.
  const auto bytes = FileUtilities::LoadFile(GameConsts::USER_LOG_ACTION);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->find("video_ads"), std::string::npos);
}

TEST_F(LogActionServiceTest, OnlyMarkedRecordsAreWrittenByTheCheck) {
  LogActionService::Instance().Init();
  ASSERT_TRUE(std::filesystem::exists(File())) << "a new record is saved at once";
  log_().SetCounter(&LogActionModel::click_ads, 0);  // the same value marks nothing
  EXPECT_FALSE(log_().is_need_save);
  log_().ruby_reward = 9;  // changed without the setter: not marked, not written
  LogActionService::Instance().IsCheckNeedSave();
  Restart();
  // The 9 was lost with the restart, which proves the check left the unmarked record alone.
  EXPECT_EQ(log_().ruby_reward, 0);
  log_().SetCounter(&LogActionModel::ruby_reward, 9);
  EXPECT_TRUE(log_().is_need_save);
  EXPECT_TRUE(log_().is_need_sync);
  LogActionService::Instance().IsCheckNeedSave();
  Restart();
  EXPECT_EQ(log_().ruby_reward, 9);
}

TEST_F(LogActionServiceTest, AResetPutsEveryCounterBackAndSavesIt) {
  log_().SetCounter(&LogActionModel::star_easy, 12);
  log_().SetCounter(&LogActionModel::average_hard, 80);
  log_().AddSongPlay("x");
  // Puts the changed values on disk first. Without this, the restart could show defaults even if
  // the reset had saved nothing.
  LogActionService::Instance().ForceSave();
  LogActionService::Instance().ResetLogModel();
  Restart();
  EXPECT_EQ(log_().star_easy, 0);
  EXPECT_EQ(log_().average_hard, -1);
  EXPECT_TRUE(log_().song_play.empty());
  EXPECT_FALSE(log_().log_max_star.has_value());
  EXPECT_FALSE(log_().HasUpdateData());
}

TEST_F(LogActionServiceTest, AFileThatCannotBeReadStartsFreshAndIsKeptAside) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The cases break at different depths: bytes with no structure, JSON that is not an object, a
  // counter holding text, and properly encoded text whose song_play is a list instead of a map.
  const std::vector<Case> cases = {
      {"garbage", "\x01\x02not a record at all\xff"},
      {"plain JSON of the wrong shape", "[1,2,3]"},
      {"a counter of the wrong kind", R"({"video_ads":"many"})"},
      {"encoded text of a bad record", FileUtilities::EncodeData(R"({"song_play":[1]})")},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    // The planting itself must succeed, or Init would find no file and have nothing to reject.
    ASSERT_FALSE(FileUtilities::SaveFile(c.bytes, GameConsts::USER_LOG_ACTION) == std::nullopt);
    LogActionService::Instance().Init();
    EXPECT_EQ(log_().video_ads, 0) << c.name;
    EXPECT_EQ(log_().average_easy, -1) << c.name;
    EXPECT_TRUE(log.Contains("Action log file rejected")) << c.name;
    // The old bytes are kept, the new record is in the file.
    const auto kept = FileUtilities::LoadFile(LogActionService::kRejectedName);
    ASSERT_TRUE(kept) << c.name;
    EXPECT_EQ(*kept, c.bytes) << c.name;
    // Two restarts follow: the first loads the fresh file, the second shows that a change made on
    // top of it was saved. The copy kept aside must come through both unchanged.
    Restart();
    log_().SetCounter(&LogActionModel::video_ads, 1);
    LogActionService::Instance().ForceSave();
    Restart();
    EXPECT_EQ(log_().video_ads, 1) << c.name << ": the fresh file reads back";
    EXPECT_EQ(*FileUtilities::LoadFile(LogActionService::kRejectedName), c.bytes) << c.name;
  }
}

TEST_F(LogActionServiceTest, ASecondBadFileDoesNotOverwriteTheFirstCopy) {
  FileUtilities::SaveFile("bad one", GameConsts::USER_LOG_ACTION);
  LogActionService::Instance().Init();
  Restart();
  FileUtilities::SaveFile("bad two", GameConsts::USER_LOG_ACTION);
  LogActionService::Instance().Init();
  EXPECT_EQ(*FileUtilities::LoadFile(LogActionService::kRejectedName), "bad one");
  // The first rejected file takes the plain name; the second finds it in use and goes to the
  // numbered name with 1.
  EXPECT_EQ(
      *FileUtilities::LoadFile(FileUtilities::RejectedCopyName(LogActionService::kRejectedName, 1)),
      "bad two");
}

}  // namespace
