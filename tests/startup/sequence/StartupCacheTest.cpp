// The device caches of the start-up: a raised catalogue version and the stored song files, table
// caches without records, and damaged cache files.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/AtomicFile.hpp"
#include "host/core/Settings.hpp"
#include "player/FileUtilities.hpp"
#include "player/GameConsts.hpp"
#include "player/GenericSaveLoad.hpp"
#include "startup/ConfigManager.hpp"
#include "startup/sequence/GameSettingInitial.hpp"
#include "tests/startup/sequence/StartupFixture.hpp"

namespace {

namespace fs = std::filesystem;
using startup_test::StartupFixture;

// Checks what a second start makes of stored files that are outdated, empty or damaged. The tests
// share one path: a first start against the served pack fills the data folder, RestartGame ends
// that process but keeps folder and server, and the test then changes stored files or served
// answers before the next StartGame. Results are read from the files left in the data folder, the
// server's request counts and the log.
class StartupCacheTest : public StartupFixture {
 protected:
  // The catalogue text with some cells of some rows changed and some rows left out.
  struct Change {
    std::string store;
    int column;  // 0-based; -1 drops the row
    std::string value;
  };
  // Rows are matched by their third cell (index 2). For example {"twinkle", 8, "2"} sets the ninth
  // cell of the twinkle row to 2. Several changes may hit one row, and a negative column drops it
  // whatever the others set.
  static std::string EditCatalogue(const std::vector<Change>& changes) {
    std::istringstream in(PackFile("songs.tsv"));
    std::string out;
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> cells;
      std::stringstream row(line);
      for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
      bool dropped = false;
      for (const Change& c : changes) {
        if (cells.size() < 3 || cells[2] != c.store) continue;
        if (c.column < 0) {
          dropped = true;
        } else {
          cells[static_cast<std::size_t>(c.column)] = c.value;
        }
      }
      if (dropped) continue;
      for (std::size_t i = 0; i < cells.size(); ++i) out += (i ? "\t" : "") + cells[i];
      out += "\n";
    }
    return out;
  }
  // The record must hold the key written exactly as "key": 1, with one space. If find misses it,
  // replace throws std::out_of_range instead of returning a record that was not raised.
  static std::string RaisedVersions(const std::string& key) {
    std::string versions = PackFile("versions.json");
    const std::string old = "\"" + key + "\": 1";
    versions.replace(versions.find(old), old.size(), "\"" + key + "\": 2");
    return versions;
  }
  fs::path Stored(const std::string& name) const { return dataDir / name; }
  void Touch(const std::string& name) const { host::WriteFileAtomic(Stored(name), "x"); }
};

TEST_F(StartupCacheTest, ARaisedCatalogueVersionDropsTheFilesOfSongsWhoseAudioChanged) {
  ASSERT_TRUE(StartGame());
  ASSERT_TRUE(splash()->entered);
  const std::vector<std::string> stores = {"lullaby", "twinkle", "odetojoy", "minuetg",
                                           "greensleeves"};
  for (const auto& store : stores) {
    Touch(store + ".mp3");
    Touch(store + ".mid");
  }
  RestartGame();
  // The raised number makes the next start fetch the catalogue again; with version 1 still current
  // it would use its cache and not see the edited rows.
  server->ServeBytes("/versions.json", RaisedVersions("ConfigSongData_Version"));
  // Columns: 9 versionNoteData, 8 versionAudioFile, 10 urlAudioFile (0-based: 7, 8, 10).
  const std::string catalogue = EditCatalogue({{"lullaby", 10, "songs/lullaby-new.mp3"},
                                               {"twinkle", 8, "2"},
                                               {"odetojoy", 7, "5"},
                                               {"minuetg", -1, ""}});
  server->ServeBytes("/songs.tsv", catalogue);
  ASSERT_TRUE(StartGame());
  ASSERT_TRUE(splash()->entered);
  struct Expect {
    const char* store;
    bool kept;
  };
  // A new audio address or audio version costs a song both files, the .mid as well as the .mp3,
  // and so does leaving the catalogue. The change in column 7 keeps them, and greensleeves is the
  // untouched control.
  for (const Expect e :
       {Expect{"lullaby", false}, Expect{"twinkle", false}, Expect{"odetojoy", true},
        Expect{"minuetg", false}, Expect{"greensleeves", true}}) {
    SCOPED_TRACE(e.store);
    EXPECT_EQ(fs::exists(Stored(std::string(e.store) + ".mp3")), e.kept);
    EXPECT_EQ(fs::exists(Stored(std::string(e.store) + ".mid")), e.kept);
  }
  EXPECT_EQ(host::Settings::GetInt(GameConsts::PREF_CONFIG_SONGDATA_VERSION), 2);
  EXPECT_EQ(GenericSaveLoad::LoadTextFromFile("SongData").value_or(""), catalogue);
  // minuetg is the one row left out, so a miss for id 4 shows that the table in memory also comes
  // from the new catalogue.
  EXPECT_EQ(ConfigManager::Instance().configSongData->GetSongDataItemById(4), nullptr);
}

TEST_F(StartupCacheTest, ATableCacheWithoutRecordsIsDiscardedAndDownloadedAgain) {
  struct Case {
    const char* file;
    const char* path;
    std::string_view key;
    const char* header;
  };
  const Case cases[] = {
      {"configlevel", "/levels.tsv", GameConsts::PREF_CONFIG_LEVEL_VERSION,
       "level\texpTotal\texpNextToLevelUp\trewardCoin\trewardRuby\trewardSong\n"},
      {"configQuest", "/quests.tsv", GameConsts::PREF_CONFIG_QUEST_VERSION, "dayGroup\tid\n"},
  };
  // gtest has already run SetUp before the body, so each case closes that environment and opens a
  // new one, and gtest's own TearDown closes the last. Otherwise caches and request counts would
  // carry over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TearDown();
    SetUp();
    ASSERT_TRUE(StartGame());
    RestartGame();
    // The stored version still equals the served one, so the version check alone would keep this
    // file; the lack of rows has to cause the download.
    ASSERT_TRUE(GenericSaveLoad::SaveTextToFile(std::string_view(c.header), c.file));
    const int before = server->RequestCount(c.path);
    ASSERT_TRUE(StartGame());
    EXPECT_TRUE(splash()->entered);
    EXPECT_TRUE(log.Contains("xoa file cache do noi dung khong con su dung duoc"));
    EXPECT_EQ(server->RequestCount(c.path), before + 1);
    EXPECT_EQ(host::Settings::GetInt(c.key), 1);
    EXPECT_EQ(GenericSaveLoad::LoadTextFromFile(c.file).value_or(""), PackFile(c.path + 1));
  }
}

TEST_F(StartupCacheTest, ADamagedCacheFileIsDiscardedAndFetchedAgain) {
  const std::string_view versionsFile = GameSettingInitial::GAME_VERSION_DATA_FILE;
  const std::string_view configFile = GameSettingInitial::GAME_CONFIG_FILE;
  // Keeps the first half, so 100 bytes become 50. A missing file reads as empty and fails the size
  // check, which leaves this lambda but not the test body.
  auto truncate = [this](std::string_view name) {
    const std::string bytes = host::ReadWholeFile(dataDir / name).value_or("");
    ASSERT_GT(bytes.size(), 10u);
    host::WriteFileAtomic(dataDir / name, bytes.substr(0, bytes.size() / 2));
  };
  // The text inside is the pack's own, so when the start rejects the file the pass phrase is the
  // reason, not the content.
  auto otherPassPhrase = [this](std::string_view name, const std::string& text) {
    ASSERT_TRUE(FileUtilities::SaveFileWithPassword(text, name, "qwertyuiopasdfghjklz"));
  };
  struct Case {
    const char* name;
    std::function<void()> damage;
    const char* fetchedAgain;
    const char* logged;
    bool ownCopyOffline = false;  // a table the game ships: offline it starts from its own copy
  };
  const std::vector<Case> cases = {
      {"versions cut short", [&] { truncate(versionsFile); }, "/versions.json",
       "Can't read the cached game versions file"},
      {"versions under another pass phrase",
       [&] { otherPassPhrase(versionsFile, PackFile("versions.json")); }, "/versions.json",
       "Can't read the cached game versions file"},
      {"config cut short", [&] { truncate(configFile); }, "/config.json",
       "Can't read the cached game config file"},
      {"config under another pass phrase",
       [&] { otherPassPhrase(configFile, PackFile("config.json")); }, "/config.json",
       "Can't read the cached game config file"},
      {"catalogue cut short", [&] { truncate("SongData"); }, "/songs.tsv",
       "Local ConfigSong Exception, try new", true},
      {"catalogue of noise", [&] { host::WriteFileAtomic(dataDir / "SongData", "\x01\xff{"); },
       "/songs.tsv", "Local ConfigSong Exception, try new", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(splash()->entered);
    RestartGame();
    c.damage();
    // Offline a damaged copy is no copy: the start stops at that step instead of using it,
    // or goes on from the game's own copy, which is not stored in its place.
    SetNetwork(false);
    ASSERT_TRUE(StartGame());
    EXPECT_TRUE(log.Contains(c.logged));
    // The two flags must differ: without a versions or config file the offline start fails, while
    // the catalogue cases go on and failed() stays false.
    EXPECT_NE(initializer()->failed(), c.ownCopyOffline);
    if (c.ownCopyOffline) {
      EXPECT_TRUE(log.Contains("starting from the game's own catalogue"));
      EXPECT_TRUE(RunUntil([this] { return splash()->entered; }));
      RestartGame();
    }
    // Online it is fetched again, and the new copy is whole.
    SetNetwork(true);
    server->Clear(c.fetchedAgain);
    const int before = server->RequestCount(c.fetchedAgain);
    // A catalogue case has already entered the game, so it needs a new start in the process
    // prepared above. The others still stand at the failed step and go on through the retry
    // button.
    if (c.ownCopyOffline) {
      ASSERT_TRUE(StartGame());
    } else {
      RunUntil([this] { return splash()->retryShown(); });
      splash()->retryButton->Click();
    }
    ASSERT_TRUE(RunUntil([this] { return splash()->entered; }));
    EXPECT_EQ(server->RequestCount(c.fetchedAgain), before + 1);
    EXPECT_TRUE(GameSettingInitial::DecodeVersionsCache(
        host::ReadWholeFile(dataDir / versionsFile).value_or("")));
    EXPECT_TRUE(GameSettingInitial::DecodeConfigCache(
        host::ReadWholeFile(dataDir / configFile).value_or("")));
    EXPECT_EQ(GenericSaveLoad::LoadTextFromFile("SongData").value_or(""), PackFile("songs.tsv"));
  }
}

}  // namespace
