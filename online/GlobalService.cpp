// Current song with its fallbacks to the player's last song and the first catalogue song.
#include "online/GlobalService.hpp"

std::shared_ptr<ConfigSongDataItem> GlobalService::CurrentSongPlay() {
  if (currentSongPlay) return currentSongPlay;
  std::shared_ptr<ConfigSongDataItem> song;
  if (fallback_.lastSongPlayedId && fallback_.songById) {
    if (const std::optional<int> id = fallback_.lastSongPlayedId()) song = fallback_.songById(*id);
  }
  if (!song && fallback_.firstSong) song = fallback_.firstSong();
  currentSongPlay = song;
  return currentSongPlay;
}

void GlobalService::SetCurrentSongPlay(std::shared_ptr<ConfigSongDataItem> song) {
  currentSongPlay = std::move(song);
}

void GlobalService::SetCurrentSongFallback(CurrentSongFallback fallback) {
  fallback_ = std::move(fallback);
}
