// What the content server answers and what lies in the data folder are outside input: the real
// game, started as a child process, meets a misbehaving server on loopback and damaged files of
// a returning player's data folder. Checked each time: the run ends by itself within its bound
// (no hang), with an exit code and no signal (no crash), and the player's record still holds
// what it held (read back with the game's own reader).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/core/AtomicFile.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/DailyQuestService.hpp"
#include "tests/app/ChildProcess.hpp"
#include "tests/support/HostTest.hpp"
#include "tests/support/TestWebServer.hpp"

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using namespace std::chrono_literals;

namespace {

constexpr int kDiamonds = 77;  // what the returning player's record holds

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string PackFile(const std::string& name) {
  return ReadAll(fs::path(TILES_SOURCE_DIR) / "content" / "pack" / name);
}

// `text` with its first `from` replaced by `to` (the pack file must hold it).
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The versions record with one table's version changed.
std::string VersionsWith(const std::string& key, int version) {
  return Replaced(PackFile("versions.json"), "\"" + key + "\": 1",
                  "\"" + key + "\": " + std::to_string(version));
}

// The game configuration with one field's JSON value changed, announced as a new version.
void ServeConfigWith(testing_support::TestWebServer& server, const std::string& field,
                     const std::string& oldValue, const std::string& newValue) {
  server.ServeBytes("/versions.json", VersionsWith("config", 2));
  server.ServeBytes("/config.json",
                    Replaced(PackFile("config.json"), "\"" + field + "\": " + oldValue,
                             "\"" + field + "\": " + newValue));
}

// The id of a process that has ended: no writer runs under it.
pid_t ExitedProcessId() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

class OutsideInputJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp = testing_support::MakeTempFolder("tiles-outside-input");
    data = tmp / "data";
    server = std::make_unique<testing_support::TestWebServer>(fs::path(TILES_SOURCE_DIR) /
                                                              "content" / "pack");
  }
  void TearDown() override {
    runs.clear();
    server.reset();
    std::error_code ec;
    fs::permissions(tmp, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(tmp, ec);
  }

  std::vector<std::string> Online() const { return {"--content-url", server->BaseUrl()}; }
  std::vector<std::string> Offline() const {
    return {"--content-url", server->BaseUrl(), "--offline"};
  }

  // Starts the game on the data folder with `extra` (behind `wrapper`, a command that runs it);
  // the caller waits.
  ChildProcess& Start(std::vector<std::string> extra, std::vector<std::string> wrapper = {}) {
    std::vector<std::string> args = std::move(wrapper);
    args.insert(args.end(), {TILES_EXE, "--headless", "--data-dir", data.string()});
    args.insert(args.end(), extra.begin(), extra.end());
    runs.push_back(std::make_unique<ChildProcess>());
    EXPECT_EQ(runs.back()->Start(args, {{"TILES_LOG", "info"}}), "");
    return *runs.back();
  }
  // A whole run, bounded: it must end by itself, by an exit code, not by a signal.
  ChildProcess& Run(std::vector<std::string> extra, std::chrono::seconds limit = 60s,
                    std::vector<std::string> wrapper = {}) {
    ChildProcess& child = Start(std::move(extra), std::move(wrapper));
    EXPECT_TRUE(child.Wait(limit)) << "still running after the bound: " << child.Describe();
    EXPECT_EQ(child.termSignal(), 0) << child.Describe();
    return child;
  }
  // A start up to the screen it opens.
  ChildProcess& StartUp(std::vector<std::string> extra = {}) {
    extra.insert(extra.begin(), {"--until-home", "--frames", "3000"});
    return Run(std::move(extra));
  }
  // A start whose journey waits for the failure, clicks Retry and waits for the home screen.
  ChildProcess& StartUpWithRetry(std::vector<std::string> extra = {}) {
    std::ofstream(tmp / "retry.txt") << "wait-scene SplashScreen within 10\n"
                                        "click Retry within 60\n"
                                        "wait-scene HomeUI within 60\nquit\n";
    extra.insert(extra.end(), {"--script", (tmp / "retry.txt").string()});
    return Run(std::move(extra));
  }

  // A player who started once online and holds kDiamonds diamonds.
  void ReturningPlayer() {
    ChildProcess& first = StartUp(Online());
    ASSERT_EQ(first.exitCode(), 0) << first.Describe();
    auto record = StoredProfile();
    ASSERT_NE(record, nullptr);
    record->ruby = kDiamonds;
    ASSERT_EQ(
        host::WriteFileAtomic(data / "ProfileService", PlayerDataService::EncodeProfile(*record)),
        "");
    // The start that follows keeps this one as the last good copy.
    ASSERT_EQ(StartUp(Online()).exitCode(), 0);
  }
  // The stored record, read as the game reads it; null (and a failure) when it does not read.
  std::unique_ptr<PlayerDataModel> StoredProfile(const fs::path& file = {}) const {
    std::string error;
    auto record = PlayerDataService::DecodeProfile(
        ReadAll(file.empty() ? data / "ProfileService" : file), &error);
    EXPECT_NE(record, nullptr) << error;
    return record;
  }
  // The day's quests as stored, read with the game's own decoder; null (and a failure) when not.
  std::unique_ptr<DailyQuestModel> StoredQuests() const {
    std::string error;
    auto quests = DailyQuestService::DecodeQuests(ReadAll(data / "QuestService"), &error);
    EXPECT_NE(quests, nullptr) << error;
    return quests;
  }
  void ExpectRecordKept() const {
    auto record = StoredProfile();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->ruby, kDiamonds) << "the player's diamonds";
  }
  // A copy of the data folder to go back to between cases.
  void Snapshot() {
    fs::remove_all(tmp / "snapshot");
    fs::copy(data, tmp / "snapshot", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  void Restore() {
    std::error_code ec;
    fs::permissions(data, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(data, ec);
    fs::copy(tmp / "snapshot", data, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  }
  static bool Logged(const ChildProcess& child, const std::string& text) {
    return child.err().find(text) != std::string::npos ||
           child.out().find(text) != std::string::npos;
  }

  fs::path tmp;
  fs::path data;
  std::unique_ptr<testing_support::TestWebServer> server;
  std::vector<std::unique_ptr<ChildProcess>> runs;
};

// Each answer is served to a returning player's start; the record stays, nothing outside the
// data folder is written, the start ends within its bound, and once the server is mended the
// next start reaches the home screen.
TEST_F(OutsideInputJourney, HostileServerAnswersLeaveTheRecordAndEndInTime) {
  ReturningPlayer();
  Snapshot();
  struct Case {
    const char* name;
    std::function<void()> serve;
    int exitCode;        // of the start with the hostile answer
    const char* logged;  // in its log
    std::function<void()> check = [] {};
  };
  const std::vector<Case> cases = {
      {"the quest table's cache named as the profile",
       [&] {
         ServeConfigWith(*server, "FILE_LOCAL_CONFIG_QUEST", "\"configQuest\"",
                         "\"ProfileService\"");
       },
       0, "FILE_LOCAL_CONFIG_QUEST \"ProfileService\" is refused",
       [&] {
         EXPECT_FALSE(fs::exists(data / "ProfileService.bad"));
         EXPECT_TRUE(fs::is_regular_file(data / "configQuest"));
       }},
      {"the catalogue's cache named out of the data folder",
       [&] {
         ServeConfigWith(*server, "FILE_LOCAL_CONFIG_SONGDATA", "\"SongData\"", "\"../escaped\"");
         server->ServeBytes("/versions.json",
                            Replaced(VersionsWith("config", 2), "\"ConfigSongData_Version\": 1",
                                     "\"ConfigSongData_Version\": 2"));
       },
       0, "FILE_LOCAL_CONFIG_SONGDATA \"../escaped\" is refused",
       [&] { EXPECT_FALSE(fs::exists(tmp / "escaped")); }},
      {"the level table's cache named as the settings folder",
       [&] {
         ServeConfigWith(*server, "FILE_LOCAL_CONFIG_LEVEL", "\"configlevel\"", "\"config\"");
       },
       0, "FILE_LOCAL_CONFIG_LEVEL \"config\" is refused",
       [&] { EXPECT_TRUE(fs::is_regular_file(data / "config" / "settings.json")); }},
      {"points per press beyond any score",
       [&] { ServeConfigWith(*server, "SCORE_PERFECT", "3", std::to_string(INT_MAX)); }, 0,
       "SCORE_PERFECT 2147483647 is outside 0..1000; using 3"},
      {"the level table in the quest table's file, at quest version -1",
       [&] {
         ServeConfigWith(*server, "FILE_LOCAL_CONFIG_LEVEL", "\"configlevel\"", "\"configQuest\"");
         server->ServeBytes("/versions.json",
                            Replaced(VersionsWith("config", 2), "\"ConfigQuest_version\": 1",
                                     "\"ConfigQuest_version\": -1"));
       },
       0, "is refused (another table's file)",
       [&] {
         EXPECT_EQ(server->RequestCount("/quests.tsv"), 1) << "downloaded once";
         EXPECT_EQ(server->RequestCount("/levels.tsv"), 0) << "its own cache still holds it";
       }},
      {"a status-200 error page as the catalogue",
       [&] {
         server->ServeBytes("/versions.json", VersionsWith("ConfigSongData_Version", 2));
         server->ServeBytes("/songs.tsv", "<html><body>Service Unavailable</body></html>");
       },
       1, "Fail To Load Local:<html><body>Service Unavailable</body></html> ("},
      {"a raised catalogue whose first song never speeds up nor ends",
       [&] {
         server->ServeBytes("/versions.json", VersionsWith("ConfigSongData_Version", 2));
         server->ServeBytes("/songs.tsv",
                            Replaced(Replaced(PackFile("songs.tsv"), "songs/lullaby.mp3\t1\t0.2",
                                              "songs/lullaby.mp3\t0\t0.2"),
                                     "\t1153\t1153\t", "\t0\t1153\t"));
       },
       0, "Song 1 (lullaby): gameSpeedBegin 0.000000 is out of range",
       [&] {
         EXPECT_TRUE(Logged(*runs.back(), "beginDistanceBySecond 0.000000 is out of range"));
       }},
      {"a status-200 error page as the localisation table",
       [&] {
         server->ServeBytes(
             "/versions.json",
             Replaced(PackFile("versions.json"), "\"localization\": 2", "\"localization\": 3"));
         server->ServeBytes("/localization.csv", "<html>busy</html>");
       },
       0, "The localization table cannot be read"},
      {"a raised quest table that answers 500",
       [&] {
         server->ServeBytes("/versions.json", VersionsWith("ConfigQuest_version", 2));
         server->AnswerStatus("/quests.tsv", 500);
       },
       1, "HTTP/1.1 500"},
      {"a raised catalogue cut short",
       [&] {
         server->ServeBytes("/versions.json", VersionsWith("ConfigSongData_Version", 2));
         server->CloseAfter("/songs.tsv", 100);
       },
       1, "Download failed"},
      {"an answer that takes three seconds",
       [&] {
         server->ServeBytes("/versions.json", VersionsWith("ConfigSongData_Version", 2));
         server->Trickle("/songs.tsv", PackFile("songs.tsv").size() / 2 + 1, 3000ms);
       },
       0, "startup: HomeUI"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restore();
    server = std::make_unique<testing_support::TestWebServer>(fs::path(TILES_SOURCE_DIR) /
                                                              "content" / "pack");
    c.serve();
    ChildProcess& hostile = StartUp(Online());
    EXPECT_EQ(hostile.exitCode(), c.exitCode) << hostile.Describe();
    EXPECT_TRUE(Logged(hostile, c.logged)) << c.logged << "\n" << hostile.err();
    ExpectRecordKept();
    c.check();
    // A failed online start leaves the previous good copies: offline starts from them, and
    // asks the server nothing.
    if (c.exitCode != 0) {
      const int before = server->TotalRequests();
      ChildProcess& offline = StartUp(Offline());
      EXPECT_EQ(offline.exitCode(), 0) << offline.Describe();
      EXPECT_EQ(server->TotalRequests(), before);
      ExpectRecordKept();
    }
    // The server mended: the next start goes through.
    server = std::make_unique<testing_support::TestWebServer>(fs::path(TILES_SOURCE_DIR) /
                                                              "content" / "pack");
    ChildProcess& mended = StartUp(Online());
    EXPECT_EQ(mended.exitCode(), 0) << mended.Describe();
    ExpectRecordKept();
  }
}

// A table that downloaded whole but does not load is not kept in memory: Retry on the splash
// asks the server again, and once the server answers well the start goes on to the home screen.
TEST_F(OutsideInputJourney, RetryAsksAgainAndRecoversOnceTheServerIsMended) {
  ReturningPlayer();
  Snapshot();
  struct Case {
    const char* name;
    const char* path;
    std::function<void()> serve;
  };
  const std::vector<Case> cases = {
      {"an error page with status 200", "/songs.tsv",
       [&] {
         server->ServeBytes("/versions.json", VersionsWith("ConfigSongData_Version", 2));
         server->ServeBytes("/songs.tsv", "<html>busy</html>");
       }},
      {"a level table of noise", "/levels.tsv",
       [&] {
         server->ServeBytes("/versions.json", VersionsWith("ConfigUserLevel_Version", 2));
         server->ServeBytes("/levels.tsv", std::string("\x01\xff\x00zz", 5));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restore();
    server = std::make_unique<testing_support::TestWebServer>(fs::path(TILES_SOURCE_DIR) /
                                                              "content" / "pack");
    c.serve();
    server->MendAfter(c.path, 1);
    ChildProcess& start = StartUpWithRetry(Online());
    EXPECT_EQ(start.exitCode(), 0) << start.Describe();
    EXPECT_TRUE(Logged(start, "Journey finished")) << start.err();
    EXPECT_EQ(server->RequestCount(c.path), 2) << "Retry made a new request";
    ExpectRecordKept();
  }
}

// Offline, a stored copy that is missing is not fetched: no request at all.
TEST_F(OutsideInputJourney, AnOfflineStartSendsNothingEvenForAMissingStoredCopy) {
  ReturningPlayer();
  // The localisation table's stored copy (named by the stored-asset database) is gone.
  for (const auto& entry : fs::directory_iterator(data)) {
    const std::string name = entry.path().filename().string();
    if (name.find('-') != std::string::npos && name.front() == '-') fs::remove(entry.path());
  }
  const int before = server->TotalRequests();
  ChildProcess& offline = StartUp(Offline());
  EXPECT_EQ(offline.exitCode(), 0) << offline.Describe();
  EXPECT_EQ(server->TotalRequests(), before);
  ExpectRecordKept();
}

// A song whose audio the catalogue leaves out, and audio the song player refuses: "145" rather
// than a loading screen for ever; the refused copy is not kept, so the mended server's audio is
// fetched and played by the next run.
TEST_F(OutsideInputJourney, SongAudioThatCannotPlayReportsAndIsNotKept) {
  const fs::path pack = tmp / "pack";
  fs::copy(fs::path(TILES_SOURCE_DIR) / "content" / "pack", pack, fs::copy_options::recursive);
  const std::vector<std::string> song = {
      "--song", "lullaby",   "--bot",       "perfect",       "--seconds",
      "2",      "--content", pack.string(), "--content-url", server->BaseUrl()};

  // Audio the download or the song player must refuse; the cut-short bodies end mid-frame.
  const std::size_t half = PackFile("songs/lullaby.mp3").size() / 2 + 7;
  struct Case {
    const char* name;
    std::function<void()> serve;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"the connection closed halfway, no length sent",
       [&] { server->CloseWithoutLength("/songs/lullaby.mp3", half); },
       "The song audio download is cut short: the audio ends inside frame"},
      {"a chunked answer dropped halfway",
       [&] { server->ChunkedCloseAfter("/songs/lullaby.mp3", half); },
       "The song audio download failed"},
      {"the connection closed halfway after a length",
       [&] { server->CloseAfter("/songs/lullaby.mp3", half); }, "The song audio download failed"},
      // Last: the bytes stay served.
      {"a body that starts like an MP3 and is not one",
       [&] {
         server->ServeBytes("/songs/lullaby.mp3",
                            std::string("\xFF\xFB\x90\x00", 4) + std::string(4000, 'x'));
       },
       "The song player could not load"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.serve();
    ChildProcess& refused = Run(song);
    EXPECT_EQ(refused.exitCode(), 1) << refused.Describe();
    EXPECT_TRUE(Logged(refused, c.logged)) << refused.err();
    EXPECT_TRUE(Logged(refused, "The music could not be downloaded")) << refused.err();
    EXPECT_FALSE(fs::exists(data / "lullaby.mp3")) << "a refused copy is not kept";
    server->Clear("/songs/lullaby.mp3");
  }
  server = std::make_unique<testing_support::TestWebServer>(fs::path(TILES_SOURCE_DIR) / "content" /
                                                            "pack");
  std::vector<std::string> mended = song;
  mended.back() = server->BaseUrl();
  ChildProcess& played = Run(mended);
  EXPECT_EQ(played.exitCode(), 0) << played.Describe();
  EXPECT_TRUE(fs::is_regular_file(data / "lullaby.mp3"));

  // No audio address at all.
  std::string songs = ReadAll(pack / "songs.tsv");
  songs = Replaced(songs, "songs/lullaby.mp3", "");
  ASSERT_EQ(host::WriteFileAtomic(pack / "songs.tsv", songs), "");
  fs::remove(data / "lullaby.mp3");
  ChildProcess& silent = Run(mended, 30s);
  EXPECT_EQ(silent.exitCode(), 1) << silent.Describe();
  EXPECT_TRUE(Logged(silent, "has no audio address")) << silent.err();
}

// Two copies on one data folder: the second says so and ends; the first plays on and keeps its
// progress.
TEST_F(OutsideInputJourney, ASecondCopyOnTheSameFolderRefusesToStart) {
  ReturningPlayer();
  ChildProcess& first = Start({"--frames", "100000000"});
  ASSERT_TRUE(first.WaitForStderr("Game started", 30s)) << first.Describe();
  const std::string settingsBefore = ReadAll(data / "config" / "settings.json");

  ChildProcess& second = Run({"--until-home", "--frames", "3000"}, 30s);
  EXPECT_EQ(second.exitCode(), 1) << second.Describe();
  EXPECT_TRUE(Logged(second, "another copy of the game is running on the data folder"))
      << second.err();
  EXPECT_FALSE(Logged(second, "Game started")) << "the second copy touched nothing";

  first.Signal(SIGTERM);
  ASSERT_TRUE(first.Wait(30s)) << first.Describe();
  EXPECT_EQ(first.exitCode(), 0) << first.Describe();
  ExpectRecordKept();
  // And the folder is free again once the first has gone.
  EXPECT_EQ(StartUp().exitCode(), 0);
}

// A disk that takes no more bytes: the run's result cannot be saved. The player is told on the
// screen, the record on disk stays the one before, and a developer run's line says so.
TEST_F(OutsideInputJourney, ASaveThatFailsIsShownToThePlayerAndInTheResultLine) {
  ReturningPlayer();
  // A healthy run first, which also stores the song's files.
  const std::vector<std::string> devRun = {"--song",  "lullaby",   "--bot",
                                           "perfect", "--seconds", "2"};
  ChildProcess& healthy = Run(devRun);
  ASSERT_EQ(healthy.exitCode(), 0) << healthy.Describe();
  EXPECT_NE(healthy.out().find("\"saved\":true"), std::string::npos) << healthy.out();
  auto record = StoredProfile();
  ASSERT_NE(record, nullptr);
  const std::string stored = ReadAll(data / "ProfileService");

  // Every write beyond 64 bytes fails (EFBIG) instead of killing the game: the child runs under
  // a file size limit and inherits SIGXFSZ ignored.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &before), 0);
  const std::vector<std::string> smallDisk = {"/usr/bin/prlimit", "--fsize=64", "--"};
  ChildProcess& dev = Run(devRun, 60s, smallDisk);
  EXPECT_EQ(dev.exitCode(), 0) << dev.Describe();
  EXPECT_NE(dev.out().find("\"saved\":false"), std::string::npos) << dev.out();

  // In the player's language: every text of the box comes from the table.
  ASSERT_EQ(host::WriteFileAtomic(
                data / "config" / "settings.json",
                Replaced(ReadAll(data / "config" / "settings.json"),
                         "\"cache_language\": \"English\"", "\"cache_language\": \"Vietnamese\"")),
            "");
  std::ofstream(tmp / "notice.txt") << "wait-scene MainGame within 30\n"
                                       "wait-scene MessageInviteFriends within 120\nwait 1\n"
                                       "check-texts\nquit\n";
  ChildProcess& shown = Run({"--song", "lullaby", "--bot", "perfect", "--miss-at", "5", "--script",
                             (tmp / "notice.txt").string()},
                            90s, smallDisk);
  ::sigaction(SIGXFSZ, &before, nullptr);
  EXPECT_EQ(shown.exitCode(), 0) << shown.Describe();
  EXPECT_TRUE(Logged(shown, "Journey finished")) << shown.err();
  EXPECT_TRUE(Logged(shown, "texts on MessageInviteFriends in Vietnamese")) << shown.err();
  EXPECT_EQ(ReadAll(data / "ProfileService"), stored) << "the record on disk is the one before";
}

// Damaged files of a returning player's data folder, each met by the real game's start (or, for
// the player's own music, by the run that lists or plays it).
TEST_F(OutsideInputJourney, DamagedFilesOfTheDataFolder) {
  ReturningPlayer();
  Snapshot();
  const pid_t gone = ExitedProcessId();
  const std::string live = std::to_string(::getpid());
  const fs::path profile = data / "ProfileService";
  auto fifo = [](const fs::path& path) {
    fs::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
  };
  struct Case {
    const char* name;
    std::function<void()> damage;
    int exitCode;
    const char* logged;
    std::function<void()> check = [] {};
    bool recordKept = true;
    bool offline = false;
    std::vector<std::string> run = {};  // a run other than a start (the player's own music)
  };
  // The player's own music, copies of a pack song under odd names, and its cache.
  const fs::path music = tmp / "music";
  const fs::path cache = data / "music-cache";
  const fs::path song = fs::path(TILES_SOURCE_DIR) / "content" / "pack" / "songs" / "lullaby.mp3";
  fs::create_directories(music);
  fs::copy_file(song, music / std::string("bad\xff name.mp3"));
  fs::copy_file(song, music / std::string("two\nlines.mp3"));
  const std::vector<std::string> list = {"--list-music", "--music-dir", music.string()};
  const std::vector<std::string> play = {"--play", "music:2",     "--autoplay",  "--frames",
                                         "60",     "--music-dir", music.string()};
  auto levels = [&cache] {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(cache)) {
      const std::string name = entry.path().string();
      if (name.ends_with(".spectral.json") || name.ends_with(".fine.json")) {
        found.push_back(entry.path());
      }
    }
    return found;
  };
  const std::vector<Case> cases = {
      {"a FIFO as the settings file", [&] { fifo(data / "config" / "settings.json"); }, 0,
       "is not a regular file; starting with defaults",
       [&] {
         EXPECT_EQ(fs::status(data / "config" / "settings.json.corrupt").type(),
                   fs::file_type::fifo);
         EXPECT_TRUE(fs::is_regular_file(data / "config" / "settings.json"));
       }},
      {"a FIFO as the device id", [&] { fifo(data / "config" / "device-id"); }, 0,
       "startup: HomeUI", [&] { EXPECT_TRUE(fs::is_regular_file(data / "config" / "device-id")); }},
      {"a FIFO as the analytics file", [&] { fifo(data / "analytics" / "events.jsonl"); }, 0,
       "Analytics events cannot be written"},
      {"a damaged settings file beside an earlier damaged one",
       [&] {
         host::WriteFileAtomic(data / "config" / "settings.json.corrupt", "first");
         host::WriteFileAtomic(data / "config" / "settings.json", "{\"cut");
       },
       0, "is not valid JSON; starting with defaults",
       [&] {
         EXPECT_EQ(ReadAll(data / "config" / "settings.json.corrupt"), "first");
         EXPECT_EQ(ReadAll(data / "config" / "settings.json.corrupt.1"), "{\"cut");
       }},
      {"a 2 GB sparse profile",
       [&] {
         fs::remove(profile);
         const int fd = ::open(profile.c_str(), O_WRONLY | O_CREAT, 0644);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::ftruncate(fd, 2LL << 30), 0);
         ::close(fd);
       },
       0, "is too large",
       [&] {
         EXPECT_EQ(fs::file_size(data / "ProfileService.bad"), 2ull << 30) << "moved, not copied";
         fs::remove(data / "ProfileService.bad");
       }},
      {"one flipped byte in the profile",
       [&] {
         std::string bytes = ReadAll(profile);
         bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20);
         host::WriteFileAtomic(profile, bytes);
       },
       0, "going on from its last good copy",
       [&] { EXPECT_TRUE(fs::is_regular_file(data / "ProfileService.bad")); }},
      {"a profile cut short",
       [&] {
         const std::string bytes = ReadAll(profile);
         host::WriteFileAtomic(profile, bytes.substr(0, bytes.size() / 3));
       },
       0, "going on from its last good copy"},
      {"a quest file cut short", [&] { host::WriteFileAtomic(data / "QuestService", "{\"da"); }, 0,
       "Quest file rejected, going on from its last good copy"},
      {"an action log of noise", [&] { host::WriteFileAtomic(data / "ActionService", "\x01\x02"); },
       0, "Action log file rejected, going on from its last good copy"},
      {"a profile and its last good copy both damaged",
       [&] {
         host::WriteFileAtomic(profile, "garbage");
         host::WriteFileAtomic(data / "ProfileService.prev", "garbage too");
       },
       0, "its last good copy is damaged too", [] {}, false},
      {"a profile that is a link to the player's own file",
       [&] {
         fs::create_directories(tmp / "synced");
         fs::rename(profile, tmp / "synced" / "profile");
         fs::create_symlink(tmp / "synced" / "profile", profile);
       },
       0, "startup: HomeUI",
       [&] {
         EXPECT_TRUE(fs::is_symlink(profile)) << "the link stays a link";
         auto through = StoredProfile(tmp / "synced" / "profile");
         ASSERT_NE(through, nullptr);
         EXPECT_EQ(through->ruby, kDiamonds);
       }},
      {"a profile that cannot be opened (a link loop)",
       [&] {
         fs::remove(profile);
         fs::create_symlink("ProfileService", profile);
       },
       1, "The profile cannot be read",
       [&] {
         EXPECT_TRUE(fs::is_symlink(profile)) << "not replaced by a new player";
         EXPECT_FALSE(fs::exists(data / "ProfileService.bad"));
       },
       false},
      {"temporaries of a gone writer and of a running one",
       [&] {
         const std::string dead = std::to_string(gone);
         for (const fs::path& p : {data / ("ProfileService.tmp" + dead + "-0"),
                                   data / "config" / ("settings.json.tmp" + dead + "-1"),
                                   data / "music-cache" / ("hashes.json.tmp" + dead + "-2"),
                                   data / ("QuestService.tmp" + live + "-0")}) {
           host::WriteFileAtomic(p, "x");
         }
       },
       0, "startup: HomeUI",
       [&] {
         const std::string dead = std::to_string(gone);
         EXPECT_FALSE(fs::exists(data / ("ProfileService.tmp" + dead + "-0")));
         EXPECT_FALSE(fs::exists(data / "config" / ("settings.json.tmp" + dead + "-1")));
         EXPECT_FALSE(fs::exists(data / "music-cache" / ("hashes.json.tmp" + dead + "-2")));
         EXPECT_TRUE(fs::exists(data / ("QuestService.tmp" + live + "-0")));
       }},
      {"a lost quest table", [&] { fs::remove(data / "configQuest"); }, 0, "startup: HomeUI",
       [&] {
         EXPECT_TRUE(fs::is_regular_file(data / "configQuest")) << "fetched again";
         auto quests = StoredQuests();
         ASSERT_NE(quests, nullptr);
         EXPECT_FALSE(quests->quest_data.empty()) << "the day's quests kept or made anew";
       }},
      {"a lost quest table, offline", [&] { fs::remove(data / "configQuest"); }, 0,
       "startup: HomeUI",
       [&] {
         auto quests = StoredQuests();
         ASSERT_NE(quests, nullptr);
         EXPECT_FALSE(quests->quest_data.empty()) << "the day's quests kept";
       },
       true, true},
      {"a lost level table, offline", [&] { fs::remove(data / "configlevel"); }, 0,
       "startup: HomeUI", [] {}, true, true},
      {"a lost catalogue, offline", [&] { fs::remove(data / "SongData"); }, 0, "startup: HomeUI",
       [] {}, true, true},
      {"a lost quest file", [&] { fs::remove(data / "QuestService"); }, 0, "startup: HomeUI",
       [&] {
         auto quests = StoredQuests();
         ASSERT_NE(quests, nullptr);
         EXPECT_FALSE(quests->quest_data.empty()) << "a new set for the day";
       }},
      {"a quest table cache without records",
       [&] { host::WriteFileAtomic(data / "configQuest", "dayGroup\tid\n"); }, 0,
       "xoa file cache do noi dung khong con su dung duoc",
       [&] { EXPECT_NE(ReadAll(data / "configQuest"), "dayGroup\tid\n"); }},
      {"own music named with a byte that is not UTF-8 and with a newline", [] {}, 0,
       "two\\x0alines.mp3",
       [&] {
         EXPECT_EQ(runs.back()->out().find("two\nlines"), std::string::npos) << "no raw newline";
       },
       true, false, list},
      {"an own-music cache whose fields have the wrong type",
       [&] {
         fs::create_directories(cache);
         std::string index = "{";
         for (const auto& entry : fs::directory_iterator(music)) {
           index += "\"" + fs::absolute(entry.path()).string() + "\":{\"stamp\":5,\"sha256\":[1]},";
         }
         index.back() = '}';
         host::WriteFileAtomic(cache / "hashes.json", index);
       },
       0, "two\\x0alines.mp3", [] {}, true, false, list},
      {"a damaged cached level of own music",
       [&] {
         // A first play analyses the song and keeps its level; then the level is damaged.
         ChildProcess& analysed = Run(play, 90s);
         ASSERT_EQ(analysed.exitCode(), 0) << analysed.Describe();
         ASSERT_TRUE(Logged(analysed, "analysing it")) << analysed.err();
         ASSERT_EQ(levels().size(), 1u);
         host::WriteFileAtomic(levels()[0], "{\"version\":\"1\",\"tiles\":[[\"x\",0]]}");
       },
       0, "analysing it",
       [&] {
         ASSERT_EQ(levels().size(), 1u);
         const std::string level = ReadAll(levels()[0]);
         EXPECT_NE(level.find("\"tiles\""), std::string::npos);
         EXPECT_EQ(level.find("\"x\""), std::string::npos) << "the damaged level was replaced";
       },
       true, false, play},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restore();
    c.damage();
    const int asked = server->TotalRequests();
    ChildProcess& start =
        !c.run.empty() ? Run(c.run, 90s) : StartUp(c.offline ? Offline() : Online());
    if (c.offline) {
      EXPECT_EQ(server->TotalRequests(), asked) << "offline asks nothing";
    }
    EXPECT_EQ(start.exitCode(), c.exitCode) << start.Describe();
    EXPECT_TRUE(Logged(start, c.logged)) << c.logged << "\n" << start.err();
    if (c.recordKept) ExpectRecordKept();
    c.check();
  }
}

}  // namespace
