// Settings store: typed values by exact key, survival across a restart, a damaged file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/core/AtomicFile.hpp"
#include "host/core/Settings.hpp"
#include "tests/support/HostTest.hpp"

namespace {

// The id of a child that has ended and been waited for: no process runs under it now.
pid_t ExitedProcessId() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

using testing_support::HostTest;
namespace Settings = host::Settings;

class SettingsTest : public HostTest {};

TEST_F(SettingsTest, ValuesSurviveARestart) {
  Settings::SetInt("CHALLENGE_MYSCORE", 1234);
  Settings::SetFloat("Audio_Latencyv3.90", 0.125f);
  Settings::SetFloat("whole", 2.0f);
  Settings::SetString(" leading space", "kept apart");
  Settings::SetString("leading space", "other");
  ASSERT_TRUE(Settings::Save());
  Restart();
  Settings::Unload();
  EXPECT_EQ(Settings::GetInt("CHALLENGE_MYSCORE"), 1234);
  EXPECT_FLOAT_EQ(Settings::GetFloat("Audio_Latencyv3.90"), 0.125f);
  EXPECT_FLOAT_EQ(Settings::GetFloat("whole"), 2.0f) << "a whole float stays a float";
  EXPECT_EQ(Settings::GetString(" leading space"), "kept apart");
  EXPECT_EQ(Settings::GetString("leading space"), "other");
}

TEST_F(SettingsTest, DefaultsForMissingOrOtherKindsAndDeletion) {
  EXPECT_EQ(Settings::GetInt("absent", 7), 7);
  Settings::SetString("text", "5");
  EXPECT_EQ(Settings::GetInt("text", -1), -1);
  EXPECT_TRUE(Settings::HasKey("text"));
  Settings::DeleteKey("text");
  EXPECT_FALSE(Settings::HasKey("text"));
  Settings::SetInt("a", 1);
  Settings::DeleteAll();
  EXPECT_FALSE(Settings::HasKey("a"));
}

TEST_F(SettingsTest, ChangesWithoutSaveAreSavedAtShutdown) {
  Settings::SetInt("OFF_ADS_TUTORIAL", 1);
  Restart();  // the engine saves the store when it shuts down
  Settings::Unload();
  EXPECT_EQ(Settings::GetInt("OFF_ADS_TUTORIAL"), 1);
}

TEST_F(SettingsTest, ADamagedFileIsSetAsideNotFatal) {
  ASSERT_EQ(host::WriteFileAtomic(Settings::FilePath(), "{ not json"), "");
  Settings::Unload();
  EXPECT_EQ(Settings::GetInt("anything", 3), 3);
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "not valid JSON"));
  std::filesystem::path aside = Settings::FilePath();
  aside += ".corrupt";
  EXPECT_TRUE(std::filesystem::exists(aside));
  Settings::SetInt("fresh", 1);
  EXPECT_TRUE(Settings::Save());
}

TEST_F(SettingsTest, AtomicWriteReplacesWholeFilesAndLeavesNoTemporaries) {
  const auto path = dataDir / "nested" / "file.txt";
  ASSERT_EQ(host::WriteFileAtomic(path, "first version, rather long"), "");
  ASSERT_EQ(host::WriteFileAtomic(path, "second"), "");
  EXPECT_EQ(host::ReadWholeFile(path).value_or(""), "second");
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(path.parent_path())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
  EXPECT_FALSE(host::ReadWholeFile(dataDir / "missing").has_value());
  // What a crash mid-write leaves behind is swept, in subfolders too; look-alikes stay, and so
  // does the temporary of a writer still running (this process).
  const std::string gone = std::to_string(ExitedProcessId());
  const std::string running = std::to_string(::getpid());
  std::filesystem::create_directories(path.parent_path() / "config");
  // The last look-alike has the ending alone, with no file name before it.
  const std::vector<std::string> lookAlikes = {"notes.tmp", "x.tmp12-ab", ".tmp" + gone + "-6"};
  for (const std::string& name :
       std::vector<std::string>{"ProfileService.tmp" + gone + "-4", "config/a.tmp" + gone + "-0",
                                "QuestService.tmp" + running + "-3"}) {
    std::ofstream(path.parent_path() / name) << "x";
  }
  for (const std::string& name : lookAlikes) std::ofstream(path.parent_path() / name) << "x";
  EXPECT_EQ(host::SweepStaleTemporaries(path.parent_path()), 2);
  for (const std::string& name : lookAlikes) {
    EXPECT_TRUE(std::filesystem::exists(path.parent_path() / name)) << name;
  }
  EXPECT_TRUE(std::filesystem::exists(path.parent_path() / ("QuestService.tmp" + running + "-3")));
  EXPECT_FALSE(std::filesystem::exists(path.parent_path() / ("config/a.tmp" + gone + "-0")));
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_NE(host::WriteFileAtomic("/proc/not-writable/x", "x"), "");
  // A folder in the file's place: the write fails, says so, and leaves its temporary nowhere.
  const std::string error = host::WriteFileAtomic(path.parent_path(), "x");
  EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_directory(path.parent_path()));
  for (const auto& e : std::filesystem::directory_iterator(dataDir)) {
    EXPECT_EQ(e.path().filename().string().find("nested.tmp"), std::string::npos) << e.path();
  }
}

}  // namespace
