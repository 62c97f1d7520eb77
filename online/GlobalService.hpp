// The game-server client component: the current song, the game clock, the server's settings,
// the top-players query and the feedback forms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/core/Singleton.hpp"
#include "online/Types.hpp"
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

  // Start-up step: applies the server settings (command line, else the settings store; off
  // when neither names a server) and marks the service initialised. Sends nothing.
  void Initial();
  void Initial(const ServerSettings& settings);
  bool isInitial = false;
  // Whether a game server is configured.
  static bool IsOnline();

  // The service's clock of sync times (seconds since the process started).
  bool isReadySync = false;
  int countPerSecond = 0;
  float passTimeInSecond = 0;
  float syncLastTimeRefresh = 0;
  float syncLastTimeUpload = 0;
  float lastAutoSyncTime = 0;
  std::int64_t secondCheatAdd = 0;
  // After Initial: when more than COFF_UPDATE_TIME_SERVER seconds passed since the last one,
  // the time of this sync is taken (the game's clock is the device's, so nothing is asked).
  void AutoSyncTime();
  void ReadyForSync();
  void OnApplicationPause(bool paused) override;

  // Logins: the player record lives on the device, so none sends anything. The game server's
  // own session is the anonymous one the client makes with its first call.
  void LoginFacebook() {}
  void LoginParseWithFacebook(const std::function<void(bool)>& /*callback*/) {}
  void SyncTimeServerProcess() {}
  void LoginAsQuest(const std::function<void(bool)>& /*callback*/) {}
  void UploadDataToParse() {}
  void SyncNewDataToServer(const std::function<void(bool)>& /*callback*/) {}
  // Calls back with true at once.
  void ProcessLoginAsFacebookUser(const std::function<void(bool)>& callback);
  // A result code other than 1 announces "FacebookLoginFailed" and logs the error.
  void OnFBLoggedIn(int resultCode);

  // A server answer's time (`server_time`, ms since 1970): for a positive value the local time
  // now becomes the player record's current game time (the record is marked for saving only),
  // the sync counters restart, and the server's time is kept in lastServerTimeMs with the
  // local time it came at, for rules that trust the server's clock when online.
  void SaveCurrentTimeServer(std::int64_t ms);
  // The same with the game's clock, whether or not a server answered.
  void RoutineSaveCurrentTime();
  std::int64_t lastServerTimeMs = 0;
  std::int64_t lastServerTimeAtTicks = 0;

  // The game's clock: the device's local time, in ticks of 100 ns since 0001-01-01.
  static std::int64_t GetCurrentTimeServer();
  // 1970-01-01 plus `ms` / 1000 whole seconds plus the stored "time_zone" offset (measured
  // once: local time minus UTC), in ticks.
  static std::int64_t UnixTimeToDateTime(std::int64_t ms);

  // The ten players with the most crowns (the user class, those with a name), stored as
  // "LOCAL_GLOBAL_TOP"; repeated up to 3 times on failure. `done` gets the list, the stored one
  // when the server does not answer.
  static constexpr const char* kTopKey = "LOCAL_GLOBAL_TOP";
  void QueryTopPlayers(std::function<void(const TopQuery&, bool answered)> done, int repeats = 3);
  static TopQuery StoredTopPlayers();
  std::string topStatus;  // "complete result rank" or "internet problem"

  // A feedback or song-request form (class "UserFeedback" or "SongRequest"); a message shorter
  // than 6 characters is not sent. The answer is not awaited. True when sent.
  bool SaveFeedback(const std::string& type, const std::string& message, const std::string& email,
                    const std::string& userId);

  // Whether the game screen is the one being played (set by the board while it is active).
  bool isGamePlay = false;
  void SetInGamePlay(bool flag) { isGamePlay = flag; }
  bool IsPlayingScene() const { return isGamePlay; }

 private:
  static float SecondsSinceStart();
  std::shared_ptr<ConfigSongDataItem> currentSongPlay;
  CurrentSongFallback fallback_;
};
