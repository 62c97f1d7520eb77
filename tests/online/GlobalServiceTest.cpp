// Current song: the chosen one, else the player's last song, else the first catalogue song.
#include <gtest/gtest.h>

#include <map>

#include "online/GlobalService.hpp"
#include "player/PlayerDataService.hpp"
#include "startup/ConfigManager.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using testing_support::HostTest;

std::shared_ptr<ConfigSongDataItem> Song(int id) {
  auto song = std::make_shared<ConfigSongDataItem>();
  song->id = id;
  return song;
}

// A catalogue of songs and a player record, as the fallback sees them.
struct FakeSources {
  std::vector<std::shared_ptr<const ConfigSongDataItem>> catalogue;
  std::optional<int> lastSongPlayedId;
  int lookups = 0;

  CurrentSongFallback Fallback() {
    CurrentSongFallback f;
    f.songById = [this](int id) -> std::shared_ptr<const ConfigSongDataItem> {
      ++lookups;
      for (const auto& s : catalogue) {
        if (s->id == id) return s;
      }
      return nullptr;
    };
    f.firstSong = [this]() -> std::shared_ptr<const ConfigSongDataItem> {
      ++lookups;
      return catalogue.empty() ? nullptr : catalogue.front();
    };
    f.lastSongPlayedId = [this] { return lastSongPlayedId; };
    return f;
  }
};

class GlobalServiceTest : public HostTest {};

TEST_F(GlobalServiceTest, FallsBackToTheLastPlayedThenTheFirstSong) {
  struct Case {
    std::optional<int> lastPlayed;
    int expected;
  };
  for (const Case c : {Case{12, 12}, Case{99, 10}, Case{std::nullopt, 10}}) {
    host::ResetProcessState();
    host::Engine::Create();
    FakeSources sources;
    sources.catalogue = {Song(10), Song(11), Song(12)};
    sources.lastSongPlayedId = c.lastPlayed;
    GlobalService* service = GlobalService::Instance();
    service->SetCurrentSongFallback(sources.Fallback());
    ASSERT_TRUE(service->CurrentSongPlay());
    EXPECT_EQ(service->CurrentSongPlay()->id, c.expected);

    // The answer is remembered: a catalogue change does not move the current song.
    const int before = sources.lookups;
    sources.catalogue.clear();
    EXPECT_EQ(service->CurrentSongPlay()->id, c.expected);
    EXPECT_EQ(sources.lookups, before);
  }
}

TEST_F(GlobalServiceTest, AChosenSongWinsAndAnEmptyCatalogueGivesNone) {
  FakeSources sources;
  GlobalService* service = GlobalService::Instance();
  service->SetCurrentSongFallback(sources.Fallback());
  EXPECT_EQ(service->CurrentSongPlay(), nullptr);
  EXPECT_EQ(service->CurrentSongPlay(), nullptr);  // not remembered: asks again

  sources.catalogue = {Song(3)};
  EXPECT_EQ(service->CurrentSongPlay()->id, 3);

  const auto chosen = Song(44);
  service->SetCurrentSongPlay(chosen);
  EXPECT_EQ(GlobalService::Instance()->CurrentSongPlay(), chosen);

  // A record straight from the catalogue (read-only there) is held the same way.
  const std::shared_ptr<const ConfigSongDataItem> fromCatalogue = Song(45);
  service->SetCurrentSongPlay(fromCatalogue);
  EXPECT_EQ(service->CurrentSongPlay().get(), fromCatalogue.get());
}

TEST_F(GlobalServiceTest, WithoutACatalogueThereIsNoCurrentSong) {
  EXPECT_EQ(GlobalService::Instance()->CurrentSongPlay(), nullptr);
}

// A catalogue row: id, name, store id, then the other 16 columns.
std::string Row(int id) {
  return std::to_string(id) + "\tSong " + std::to_string(id) + "\tsong" + std::to_string(id) +
         "\tAuthor\t0\t0\t0\t1\t1\tn\ta\t1\t0.3\t0\t1\t960\t0\tNORMAL\t1\n";
}

TEST_F(GlobalServiceTest, TheGameCatalogueAndPlayerRecordAreTheDefaultSources) {
  auto catalogue = std::make_shared<ConfigSongData>();
  std::string error;
  ASSERT_TRUE(catalogue->AppendConfigFromData("header\n" + Row(20) + Row(21) + Row(22), &error))
      << error;
  ConfigManager::Instance().configSongData = catalogue;

  // No player record yet: the first catalogue song.
  EXPECT_EQ(GlobalService::Instance()->CurrentSongPlay()->id, 20);

  host::ResetProcessState();
  host::Engine::Create();
  ConfigManager::Instance().configSongData = catalogue;
  PlayerDataService::Instance().Init();
  PlayerDataService::Instance().GetPlayerData()->last_song_played_id = 22;
  EXPECT_EQ(GlobalService::Instance()->CurrentSongPlay()->id, 22);
  EXPECT_EQ(GlobalService::Instance()->CurrentSongPlay()->storeID, "song22");
}

}  // namespace
