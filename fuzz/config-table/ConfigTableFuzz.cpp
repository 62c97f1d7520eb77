// Fuzz target: any text loaded into the three configuration tables, then every lookup on it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "startup/ConfigDailyQuest.hpp"
#include "startup/ConfigSongData.hpp"
#include "startup/ConfigUserLevel.hpp"

namespace {

template <class Table>
void LoadTwice(Table& table, std::string_view text) {
  std::string error;
  table.AppendConfigFromData(text, &error);
  // A second append of the same text, and a plain reload, must keep the table consistent.
  table.AppendConfigFromData(text, &error);
  table.LoadFromString(text, &error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  ConfigSongData songs;
  LoadTwice(songs, text);
  for (const auto& song : songs) {
    if (songs.GetSongDataItemById(song->id) == nullptr) __builtin_trap();
    songs.GetSongByTypeSong(song->typeSong);
    const auto* sameCategory = songs.GetListSongsWithCategory(song->Category);
    if (sameCategory == nullptr || sameCategory->empty()) __builtin_trap();
    songs.GetSongsUnlockByLevel(song->levelUnlock);
    song->SongTrackClip();
    song->SongTrackSpeed();
  }
  songs.GetAllHotSong();
  songs.GetAllNewSong();
  songs.GetListFavorite(std::vector<std::int32_t>{1, 2, 3});

  ConfigUserLevel levels;
  LoadTwice(levels, text);
  for (const auto& row : levels) {
    if (levels.GetConfigUserByLevel(row->level) == nullptr) __builtin_trap();
  }

  ConfigDailyQuest quests;
  LoadTwice(quests, text);
  for (const auto& row : quests) {
    if (quests.GetQuestItemById(row->id) == nullptr) __builtin_trap();
    if (quests.GetQuestsByDay(row->dayGroup).empty()) __builtin_trap();
    row->GetTypeParam();
    row->GetTypeShowUI();
  }
  return 0;
}
