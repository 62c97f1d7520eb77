// Fuzz target: any text loaded into the three configuration tables, then every lookup on it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "startup/ConfigDailyQuest.hpp"
#include "startup/ConfigSongData.hpp"
#include "startup/ConfigUserLevel.hpp"

namespace {

template <class Table>
void LoadTwice(Table& table, std::string_view text) {
  std::string error;
  // A fresh table is loaded exactly when its first text is taken, and a refusal says why.
  const bool first = table.AppendConfigFromData(text, &error);
  if (first != table.IsLoaded() || table.IsAppendLoading()) __builtin_trap();
  if (!first && error.empty()) __builtin_trap();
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
    // Whatever the catalogue says, a resolved address stays below the pack folder.
    const std::filesystem::path base = "/nonexistent-pack";
    for (const Result<std::filesystem::path>& path :
         {song->GetPackNoteDataPath(base), song->GetPackAudioFilePath(base)}) {
      if (!path) {
        if (path.Error().empty()) __builtin_trap();
        continue;
      }
      const std::string resolved = path->string();
      if (resolved.rfind(base.string() + "/", 0) != 0 && resolved != base.string()) {
        __builtin_trap();
      }
      for (const auto& part : *path) {
        if (part == "..") __builtin_trap();
      }
    }
  }
  const Result<std::shared_ptr<ConfigSongData>> catalogue = ConfigSongData::LoadCatalogue(text);
  if (!catalogue && catalogue.Error().empty()) __builtin_trap();
  if (catalogue && (*catalogue)->isEmpty()) __builtin_trap();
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
