// Current song with its fallbacks to the player's last song and the first catalogue song.
#include "online/GlobalService.hpp"

#include <string>

#include "host/core/Log.hpp"
#include "player/PlayerDataService.hpp"
#include "startup/ConfigManager.hpp"
#include "startup/ConfigSongData.hpp"

CurrentSongFallback CurrentSongFallback::FromCatalogue() {
  CurrentSongFallback f;
  f.songById = [](int id) -> std::shared_ptr<const ConfigSongDataItem> {
    const auto& catalogue = ConfigManager::Instance().configSongData;
    if (!catalogue) return nullptr;
    std::string error;
    auto song = catalogue->GetSongDataItemById(id, &error);
    if (!error.empty()) host::Log::Warning("CurrentSongPlay: " + error);
    return song;
  };
  f.firstSong = []() -> std::shared_ptr<const ConfigSongDataItem> {
    const auto& catalogue = ConfigManager::Instance().configSongData;
    if (!catalogue || catalogue->isEmpty()) return nullptr;
    return catalogue->Records().front();
  };
  f.lastSongPlayedId = []() -> std::optional<int> {
    const PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
    if (player == nullptr) return std::nullopt;
    return player->last_song_played_id;
  };
  return f;
}

GlobalService::GlobalService() : fallback_(CurrentSongFallback::FromCatalogue()) {}

std::shared_ptr<ConfigSongDataItem> GlobalService::CurrentSongPlay() {
  if (currentSongPlay) return currentSongPlay;
  std::shared_ptr<const ConfigSongDataItem> song;
  if (fallback_.lastSongPlayedId && fallback_.songById) {
    if (const std::optional<int> id = fallback_.lastSongPlayedId()) song = fallback_.songById(*id);
  }
  if (!song && fallback_.firstSong) song = fallback_.firstSong();
  SetCurrentSongPlay(std::move(song));
  return currentSongPlay;
}

void GlobalService::SetCurrentSongPlay(std::shared_ptr<ConfigSongDataItem> song) {
  currentSongPlay = std::move(song);
}

void GlobalService::SetCurrentSongPlay(std::shared_ptr<const ConfigSongDataItem> song) {
  currentSongPlay = std::const_pointer_cast<ConfigSongDataItem>(std::move(song));
}

void GlobalService::SetCurrentSongFallback(CurrentSongFallback fallback) {
  fallback_ = std::move(fallback);
}
