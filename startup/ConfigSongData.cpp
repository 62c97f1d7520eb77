// Catalogue indices and song queries.
#include "startup/ConfigSongData.hpp"

#include <algorithm>

#include "host/core/Log.hpp"

// Answers a lookup by column name with the value of one song and builds, indexes and queries the
// catalogue. A load runs through LoadCatalogue, which fills a fresh table from text and hands it
// out only when it holds a song. OnDataLoaded then matters to the lookups by id, typeSong and
// Category, since these go through the indices it rebuilds. The queries on levelUnlock and on
// favourites walk the records instead, so they need no index and cost a full pass per call.
std::optional<TableKey> ConfigRecordTraits<ConfigSongDataItem>::Field(
    const ConfigSongDataItem& item, std::string_view name) {
  if (name == "id") return item.id;
  if (name == "songName") return item.songName;
  if (name == "storeID") return item.storeID;
  if (name == "author") return item.author;
  if (name == "levelUnlock") return item.levelUnlock;
  if (name == "priceRuby") return item.priceRuby;
  if (name == "songLoop") return item.songLoop;
  if (name == "versionNoteData") return item.versionNoteData;
  if (name == "versionAudioFile") return item.versionAudioFile;
  if (name == "urlNoteData") return item.urlNoteData;
  if (name == "urlAudioFile") return item.urlAudioFile;
  if (name == "gameSpeedBegin") return item.gameSpeedBegin;
  if (name == "gameSpeedIncrease") return item.gameSpeedIncrease;
  if (name == "str_SongClip") return item.str_SongClip;
  if (name == "str_SongSpeed") return item.str_SongSpeed;
  if (name == "beginDistanceBySecond") return item.beginDistanceBySecond;
  if (name == "addExtraDistance") return item.addExtraDistance;
  // The enumeration is handed out as its number, so a lookup on this column needs an integer key.
  if (name == "difficult") return static_cast<std::int32_t>(item.difficult);
  if (name == "typeSong") return item.typeSong;
  if (name == "Category") return item.Category;
  if (name == "starsToUnlock") return item.starsToUnlock;
  if (name == "banded") return item.banded;
  // Names are compared exactly, case included: "Category" is known, "category" gives nullopt.
  return std::nullopt;
}

// The three rebuilds are independent: a failed one is logged and the next still runs. Each name
// and key type here must match those used by the queries below, so change them together.
void ConfigSongData::OnDataLoaded() {
  std::string error;
  if (!RebuildIndexField<std::int32_t>("id", &error)) host::Log::Error(error);
  if (!RebuildIndexField<std::string>("typeSong", &error)) host::Log::Error(error);
  if (!RebuildIndexField<std::int32_t>("Category", &error)) host::Log::Error(error);
}

ConfigSongData::RecordPtr ConfigSongData::GetSongDataItemById(std::int32_t id,
                                                              std::string* error) const {
  return FindRecordByIndex<std::int32_t>("id", id, error);
}

ConfigSongData::RecordList ConfigSongData::GetAllHotSong(std::string* error) const {
  return FindRecordsByIndex<std::string>("typeSong", "HOT", error);
}

ConfigSongData::RecordList ConfigSongData::GetAllNewSong(std::string* error) const {
  return FindRecordsByIndex<std::string>("typeSong", "NEW", error);
}

ConfigSongData::RecordPtr ConfigSongData::GetSongByTypeSong(std::string_view typeSong,
                                                            std::string* error) const {
  return FindRecordByIndex<std::string>("typeSong", std::string(typeSong), error);
}

ConfigSongData::RecordList ConfigSongData::GetListSongsWithCategory(std::int32_t categoryIndex,
                                                                    std::string* error) const {
  return FindRecordsByIndex<std::int32_t>("Category", categoryIndex, error);
}

std::vector<ConfigSongData::RecordPtr> ConfigSongData::GetSongsUnlockByLevel(
    std::int32_t level) const {
  std::vector<RecordPtr> songs;
  // The match is equality, not a threshold: level 3 gives the songs with levelUnlock 3 and leaves
  // out those with 2.
  for (const RecordPtr& song : records) {
    if (song->levelUnlock == level) songs.push_back(song);
  }
  return songs;
}

std::vector<ConfigSongData::RecordPtr> ConfigSongData::GetAllSong() const {
  return records;
}

std::vector<ConfigSongData::RecordPtr> ConfigSongData::GetListFavorite(
    const std::optional<std::vector<std::int32_t>>& favorite) const {
  std::vector<RecordPtr> songs;
  if (!favorite) return songs;
  // Walking the records rather than the ids sets the order: favourites 7, 3, 7 over songs 3, 5, 7
  // give 3, 7.
  for (const RecordPtr& song : records) {
    // The second search compares pointers, so two separate rows that share a favourite id are both
    // listed.
    if (std::find(favorite->begin(), favorite->end(), song->id) != favorite->end() &&
        std::find(songs.begin(), songs.end(), song) == songs.end()) {
      songs.push_back(song);
    }
  }
  return songs;
}

Result<std::shared_ptr<ConfigSongData>> ConfigSongData::LoadCatalogue(std::string_view text) {
  using CatalogueResult = Result<std::shared_ptr<ConfigSongData>>;
  auto catalogue = std::make_shared<ConfigSongData>();
  std::string error;
  if (!catalogue->AppendConfigFromData(text, &error)) return CatalogueResult::Fail(error);
  if (catalogue->isEmpty()) {
    const std::size_t breakAt = text.find_first_of("\r\n");
    // Only line breaks after the first one still count as a header alone; a space or a comment
    // there selects the other message.
    const bool headerOnly = breakAt == std::string_view::npos ||
                            text.find_first_not_of("\r\n", breakAt) == std::string_view::npos;
    return CatalogueResult::Fail(
        headerOnly ? "it holds no song, only a header line"
                   : "it holds no song, only a header and blank or comment lines");
  }
  return CatalogueResult::Ok(std::move(catalogue));
}
