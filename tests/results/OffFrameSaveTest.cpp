// Saves off the frame: the writer thread keeps the order of writes, replaces only a waiting last
// write of the same file, reports a failed write on the main thread, and a result screen hands
// the profile to it instead of writing in its frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "host/core/AtomicFile.hpp"
#include "player/FileWriteQueue.hpp"
#include "player/GameConsts.hpp"
#include "tests/results/ResultTestSupport.hpp"

namespace {

namespace fs = std::filesystem;
using result_test::ResultTest;

class OffFrameSaveTest : public ResultTest {};

TEST_F(OffFrameSaveTest, WritesLandInOrderAndALaterCopyNeverGoesBeforeAnotherFile) {
  FileWriteQueue& queue = FileWriteQueue::Instance();
  const fs::path a = dataDir / "a.txt";
  const fs::path b = dataDir / "b.txt";
  for (int i = 0; i < 200; ++i) {
    queue.Submit(a, "a" + std::to_string(i));
    queue.Submit(b, "b" + std::to_string(i));
  }
  queue.Submit(a, "last a");
  queue.Submit(a, "really last a");  // replaces the waiting "last a"
  queue.SubmitRemove(b);
  queue.Flush();
  EXPECT_EQ(host::ReadWholeFile(a).value_or(""), "really last a");
  EXPECT_FALSE(fs::exists(b)) << "the removal came after every write of b";
  EXPECT_EQ(queue.Pending(), 0u);
  EXPECT_EQ(queue.Failed(), 0u);
}

TEST_F(OffFrameSaveTest, AReaderSeesTheNewestAskedForWithoutWaitingForTheDisk) {
  FileWriteQueue& queue = FileWriteQueue::Instance();
  const fs::path a = dataDir / "a.txt";
  const fs::path b = dataDir / "b.txt";
  int waited = 0;
  for (int i = 0; i < 300; ++i) {
    queue.Submit(a, "a" + std::to_string(i));
    if (i % 3 == 2) queue.SubmitRemove(b);
    queue.Submit(b, "b" + std::to_string(i));
    if (i % 3 == 2) queue.SubmitRemove(b);
    // Still queued or being written: what was asked for last; otherwise the disk has it.
    for (const auto& [path, want] :
         {std::pair{a, std::optional<std::string>("a" + std::to_string(i))},
          std::pair{b, i % 3 == 2 ? std::nullopt
                                  : std::optional<std::string>("b" + std::to_string(i))}}) {
      const FileWriteQueue::Newest newest = queue.NewestOf(path);
      waited += newest.waiting ? 1 : 0;
      const std::optional<std::string> seen =
          newest.waiting ? (newest.removed ? std::nullopt : std::optional(newest.bytes))
                         : host::ReadWholeFile(path);
      ASSERT_EQ(seen, want) << path << " after round " << i;
    }
  }
  queue.Flush();
  EXPECT_FALSE(queue.NewestOf(a).waiting);
  RecordProperty("answered_from_the_queue", waited);
}

TEST_F(OffFrameSaveTest, AFailedWriteIsReportedOnTheMainThreadAndWrittenAgainLater) {
  FakeRun(77, 1);
  const fs::path profile = dataDir / std::string(GameConsts::USER_DATA_PROFILE);
  // A folder where the profile should be: the rename over it fails.
  fs::remove(profile);
  fs::create_directories(profile / "blocked");
  OpenResult();
  PlayerDataService& service = PlayerDataService::Instance();
  service.FlushWrites();
  EXPECT_EQ(service.writeFailures(), 0) << "reported on the main thread, in a frame";
  Frames(2);
  EXPECT_EQ(service.writeFailures(), 1);
  EXPECT_FALSE(service.lastWriteError().empty());
  EXPECT_TRUE(record().is_need_save) << "still owed to the file";
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "The profile could not be saved"));

  fs::remove_all(profile);
  service.Save();
  service.FlushWrites();
  std::string error;
  auto stored = PlayerDataService::DecodeProfile(host::ReadWholeFile(profile).value_or(""), &error);
  ASSERT_TRUE(stored) << error;
  EXPECT_EQ(stored->song_data.at(7).score, 77);
}

TEST_F(OffFrameSaveTest, TheResultScreenHandsTheProfileToTheWriterInOneWrite) {
  record().ExpNextLevel(100);
  FakeRun(350, 4, 30, 2, 1);  // two level-ups, a new best, quest reports
  PlayerDataService& service = PlayerDataService::Instance();
  const int syncBefore = service.syncWrites();
  OpenResult();
  EXPECT_EQ(service.syncWrites(), syncBefore) << "no profile write waited for in the frame";
  EXPECT_EQ(service.offFrameWrites(), 1) << "levels, diamonds and the song record together";
  service.FlushWrites();
  EXPECT_FALSE(record().is_need_save);
  std::string error;
  auto stored = PlayerDataService::DecodeProfile(
      host::ReadWholeFile(dataDir / std::string(GameConsts::USER_DATA_PROFILE)).value_or(""),
      &error);
  ASSERT_TRUE(stored) << error;
  EXPECT_EQ(stored->level, 3);
  EXPECT_EQ(stored->ruby, 7 + 11);
  EXPECT_EQ(stored->song_data.at(7).star, 4);
}

}  // namespace
