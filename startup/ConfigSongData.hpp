// The song catalogue: catalogue rows indexed on id, typeSong and Category, and the song queries.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "startup/ConfigSongDataItem.hpp"
#include "startup/GConfigDataTable.hpp"
#include "util/Result.hpp"

template <>
struct ConfigRecordTraits<ConfigSongDataItem> {
  static constexpr int kColumnCount = ConfigSongDataItem::kTextColumnCount;
  static constexpr int kOptionalColumnCount = ConfigSongDataItem::kOptionalTextColumnCount;
  static bool Fill(ConfigSongDataItem& item, std::span<const std::string_view> cells,
                   std::string* error) {
    return item.FillFromTextCells(cells, error);
  }
  static std::optional<TableKey> Field(const ConfigSongDataItem& item, std::string_view name);
};

// Every query keeps catalogue order. Lists from the indices are the index's own (read-only,
// valid while the table lives); the other queries give new lists.
class ConfigSongData : public GConfigDataTable<ConfigSongDataItem> {
 public:
  explicit ConfigSongData(std::string tableName = "ConfigSongData")
      : GConfigDataTable(std::move(tableName)) {}

  // A fresh catalogue from its text, or why there is none: the table's reason for a text it
  // refuses, or that the text holds no song (a header alone).
  static Result<std::shared_ptr<ConfigSongData>> LoadCatalogue(std::string_view text);

  // The first song with that id; null when absent (or, with `error`, on a lookup error).
  RecordPtr GetSongDataItemById(std::int32_t id, std::string* error = nullptr) const;
  RecordList GetAllHotSong(std::string* error = nullptr) const;  // typeSong "HOT"; null if none
  RecordList GetAllNewSong(std::string* error = nullptr) const;  // typeSong "NEW"; null if none
  RecordPtr GetSongByTypeSong(std::string_view typeSong, std::string* error = nullptr) const;
  RecordList GetListSongsWithCategory(std::int32_t categoryIndex,
                                      std::string* error = nullptr) const;
  // New list of the songs whose levelUnlock is exactly `level`.
  std::vector<RecordPtr> GetSongsUnlockByLevel(std::int32_t level) const;
  // New list of every song.
  std::vector<RecordPtr> GetAllSong() const;
  // New list of the songs whose id is in the player's favourite ids, each once; empty when
  // the player has no favourite list (pass the record's `favorite`).
  std::vector<RecordPtr> GetListFavorite(
      const std::optional<std::vector<std::int32_t>>& favorite) const;

 protected:
  void OnDataLoaded() override;
};
