// The game-server client component: holds the current song (the rest of it comes later).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "host/core/Singleton.hpp"
#include "startup/ConfigSongDataItem.hpp"

// Where the current song comes from when no screen has chosen one: the song catalogue and the
// player record. Any lookup may be empty, which counts as "not found".
struct CurrentSongFallback {
  // The catalogue song with this id, or null.
  std::function<std::shared_ptr<const ConfigSongDataItem>(int id)> songById;
  // The first catalogue song, or null when the catalogue is empty or not loaded.
  std::function<std::shared_ptr<const ConfigSongDataItem>()> firstSong;
  // The player's last_song_played_id, when there is a player record.
  std::function<std::optional<int>()> lastSongPlayedId;

  // The game's own sources: the catalogue of ConfigManager and the record of
  // PlayerDataService (none before their start-up steps ran).
  static CurrentSongFallback FromCatalogue();
};

class GlobalService : public host::SingletonMono<GlobalService> {
 public:
  GlobalService();

  // The song chosen for the next or current run. When none was chosen: the catalogue song of
  // the player's last played id, else the first catalogue song; the answer is remembered.
  // Null only when the catalogue has no song at all.
  std::shared_ptr<ConfigSongDataItem> CurrentSongPlay();
  void SetCurrentSongPlay(std::shared_ptr<ConfigSongDataItem> song);
  // A catalogue record, as the catalogue hands them out. Song records are read-only after the
  // catalogue loaded them (their only state is the cached segment lists), so the game keeps
  // holding them through the same pointer type as before.
  void SetCurrentSongPlay(std::shared_ptr<const ConfigSongDataItem> song);
  void SetCurrentSongPlay(std::nullptr_t) { currentSongPlay.reset(); }

  // Replaces the sources of the fallback above (FromCatalogue unless a test gives others).
  void SetCurrentSongFallback(CurrentSongFallback fallback);

  // Whether the game screen is the one being played (set by the board while it is active).
  bool isGamePlay = false;
  void SetInGamePlay(bool flag) { isGamePlay = flag; }
  bool IsPlayingScene() const { return isGamePlay; }

 private:
  std::shared_ptr<ConfigSongDataItem> currentSongPlay;
  CurrentSongFallback fallback_;
};
