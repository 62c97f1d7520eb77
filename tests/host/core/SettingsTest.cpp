// Settings store: typed values by exact key, survival across a restart, a damaged file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/core/AtomicFile.hpp"
#include "host/core/Engine.hpp"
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

// The tests store typed values and then drop the copy in memory, so that what they read back has
// to come from the file. Restart ends the engine and begins it again, Unload forgets the loaded
// values, and a getter called after that works from the file. The last test leaves the store aside
// and checks the file helpers on their own: whole replacement, missing files and the sweep of
// leftover temporaries.
class SettingsTest : public HostTest {};

TEST_F(SettingsTest, ValuesSurviveARestart) {
  Settings::SetInt("CHALLENGE_MYSCORE", 1234);
  Settings::SetFloat("Audio_Latencyv3.90", 0.125f);
  // A whole number is the risky case: written as a plain 2 it could come back as an integer and
  // miss the float getter.
  Settings::SetFloat("whole", 2.0f);
  // The two keys differ only in the leading space, so trimming keys would merge them.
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
  // The text "5" is not converted: a key of another kind gives the caller's default, although
  // HasKey still sees it.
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
  // An empty result means success; WriteFileAtomic reports a failure as text.
  ASSERT_EQ(host::WriteFileAtomic(Settings::FilePath(), "{ not json"), "");
  Settings::Unload();
  EXPECT_EQ(Settings::GetInt("anything", 3), 3);
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "not valid JSON"));
  std::filesystem::path aside = Settings::FilePath();
  aside += ".corrupt";
  EXPECT_TRUE(std::filesystem::exists(aside));
  // The store must stay usable after the bad file has been moved away, up to a new save.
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

// The value of `key` in the file on disk now, as written (empty when it is not there).
std::string StoredValue(const std::string& key) {
  const std::optional<std::string> text = host::ReadWholeFile(Settings::FilePath());
  if (!text) return {};
  const auto at = text->find("\"" + key + "\"");
  if (at == std::string::npos) return {};
  const auto colon = text->find(':', at);
  const auto start = text->find_first_not_of(' ', colon + 1);
  const auto end = text->find_first_of(",\n}", start);
  return text->substr(start, end - start);
}

TEST_F(SettingsTest, BehindAWriterSavesReachTheDiskAtFlushFocusLossAndPause) {
  Settings::StartWriteBehind();
  // A settings screen dragging a slider: a save a frame, each only handed over.
  for (int i = 1; i <= 200; ++i) {
    Settings::SetInt("VOLUME_STEP", i);
    ASSERT_TRUE(Settings::Save());
  }
  ASSERT_TRUE(Settings::Flush());
  EXPECT_EQ(StoredValue("VOLUME_STEP"), "200") << "the newest text is the one written";

  struct Moment {
    const char* name;
    void (*leave)();
  };
  const std::vector<Moment> moments = {
      {"focus loss", [] { host::Engine::Get().SetApplicationFocused(false); }},
      {"pause", [] { host::Engine::Get().SetApplicationPaused(true); }},
  };
  int value = 1000;
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.name);
    Settings::SetInt("VOLUME_STEP", ++value);
    Settings::Save();
    m.leave();  // flushes: on disk when it returns
    EXPECT_EQ(StoredValue("VOLUME_STEP"), std::to_string(value));
  }
  // Changed and not even saved: the engine's stop writes it, before the restart reads it.
  Settings::SetInt("VOLUME_STEP", 7);
  Restart();
  Settings::Unload();
  EXPECT_EQ(Settings::GetInt("VOLUME_STEP"), 7);
}

TEST_F(SettingsTest, AWriteBehindThatFailsIsLoggedAndWrittenAgainByTheNextSave) {
  Settings::SetInt("kept", 1);
  ASSERT_TRUE(Settings::Save());
  Settings::StartWriteBehind();
  // A folder in the file's place: the rename over it fails.
  const std::filesystem::path file = Settings::FilePath();
  std::filesystem::path aside = file;
  aside += ".moved";
  std::filesystem::rename(file, aside);
  std::filesystem::create_directories(file / "blocked");
  Settings::SetInt("kept", 2);
  EXPECT_TRUE(Settings::Save()) << "handed over; the writer has not failed yet";
  EXPECT_FALSE(Settings::Flush());
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "Settings could not be saved"));
  std::filesystem::remove_all(file);
  // Nothing changed since, yet the store is owed to the file.
  EXPECT_FALSE(Settings::Save()) << "says the write before failed";
  EXPECT_TRUE(Settings::Flush());
  EXPECT_EQ(StoredValue("kept"), "2");
  Settings::StopWriteBehind();
  Settings::SetInt("kept", 3);
  EXPECT_TRUE(Settings::Save());
  EXPECT_EQ(StoredValue("kept"), "3") << "without the writer a save writes at once";
}

}  // namespace
