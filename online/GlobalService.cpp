// Current song with its fallbacks to the player's last song and the first catalogue song.
#include "online/GlobalService.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>
#include <string>

#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Settings.hpp"
#include "online/ParseClient.hpp"
#include "player/DateTimeTicks.hpp"
#include "player/PlayerDataService.hpp"
#include "startup/ConfigManager.hpp"
#include "startup/ConfigSongData.hpp"
#include "util/MessageBus.hpp"

// Holds the game-wide state around the server: the current song, the game clock, the connection
// set-up and the list of top players. The current song is looked up on first use through
// replaceable functions and then kept. Game time is counted in 100 ns ticks of local time, and the
// time methods write it into the player record and mark that for saving. Initial configures
// ParseClient, which the top list and feedback requests go through. A top list that was fetched is
// stored in the settings and stands in when a later query fails.
CurrentSongFallback CurrentSongFallback::FromCatalogue() {
  CurrentSongFallback f;
  // The functions look up the catalogue and the player when they are called and capture neither,
  // so a service built before the data is loaded still finds it later.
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
    // The emptiness check protects front(), which is undefined on an empty container.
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
  // Once a song is found, later calls return it without a lookup, even if the player's last song
  // changes.
  if (currentSongPlay) return currentSongPlay;
  std::shared_ptr<const ConfigSongDataItem> song;
  // Any of the functions may be unset, and calling an empty std::function throws, so each is
  // tested first.
  if (fallback_.lastSongPlayedId && fallback_.songById) {
    if (const std::optional<int> id = fallback_.lastSongPlayedId()) song = fallback_.songById(*id);
  }
  // Also reached when there is a last song id but the catalogue no longer has that song. If this
  // finds nothing either, null is stored and the next call searches again.
  if (!song && fallback_.firstSong) song = fallback_.firstSong();
  SetCurrentSongPlay(std::move(song));
  return currentSongPlay;
}

void GlobalService::SetCurrentSongPlay(std::shared_ptr<ConfigSongDataItem> song) {
  currentSongPlay = std::move(song);
}

void GlobalService::SetCurrentSongPlay(std::shared_ptr<const ConfigSongDataItem> song) {
  // The cast shares the same object and makes no copy, so a change made through currentSongPlay is
  // seen by every other holder of the record.
  currentSongPlay = std::const_pointer_cast<ConfigSongDataItem>(std::move(song));
}

void GlobalService::SetCurrentSongFallback(CurrentSongFallback fallback) {
  // Does not touch a song already chosen; the new functions are used only while there is no
  // current song.
  fallback_ = std::move(fallback);
}

namespace {

// Ticks of 100 ns between 0001-01-01 and 1970-01-01.
constexpr std::int64_t kUnixEpochTicks = 621355968000000000;
constexpr std::int64_t kTicksPerSecond = 10'000'000;

std::int64_t LocalOffsetSeconds() {
  const std::time_t now = std::chrono::system_clock::to_time_t(DateTimeTicks::Now());
  std::tm local{};
  std::tm utc{};
  localtime_r(&now, &local);
  gmtime_r(&now, &utc);
  // mktime reads both broken-down times as local time, so their difference is the zone's offset:
  // at UTC+7, 19:00 against 12:00 gives 25200 seconds. Both need the same daylight flag, or mktime
  // could shift one of them by an hour and not the other.
  utc.tm_isdst = local.tm_isdst;
  return static_cast<std::int64_t>(std::difftime(std::mktime(&local), std::mktime(&utc)));
}

}  // namespace

void GlobalService::Initial() {
  // A server given on the command line stays; otherwise the stored settings.
  if (ParseClient::Instance().IsEnabled()) {
    isInitial = true;
    return;
  }
  Initial(ParseClient::StoredSettings());
}

void GlobalService::Initial(const ServerSettings& settings) {
  // Configured even when the settings name no server; playing offline is only logged and the
  // set-up goes on.
  ParseClient::Instance().Configure(settings);
  if (!settings.enabled()) host::Log::Info("Game server: off (no --server-url); playing offline");
  AutoSyncTime();
  isInitial = true;
  syncLastTimeRefresh = SecondsSinceStart();
}

namespace {

// The player record's current game time, marked for saving (not for upload).
void StoreGameTime(std::int64_t ticks) {
  PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  // Without a player record the time is dropped, and the callers carry on with their own counters.
  if (player == nullptr) return;
  player->SyncLocalData().SetCurrentTime(ticks);
  player->is_need_save = true;
}

}  // namespace

void GlobalService::SaveCurrentTimeServer(std::int64_t ms) {
  // Zero or a negative time changes nothing, not even the counters.
  if (ms <= 0) return;
  // Read once, so the ticks kept beside the server's time and the ticks in the player record are
  // the same moment.
  const std::int64_t now = GetCurrentTimeServer();
  lastServerTimeMs = ms;
  lastServerTimeAtTicks = now;
  StoreGameTime(now);
  countPerSecond = 0;
  passTimeInSecond = SecondsSinceStart();
}

void GlobalService::RoutineSaveCurrentTime() {
  StoreGameTime(GetCurrentTimeServer());
  countPerSecond = 0;
  passTimeInSecond = SecondsSinceStart();
}

float GlobalService::SecondsSinceStart() {
  // Counting starts at the first call, which returns about 0, not when the program starts. The
  // steady clock keeps the intervals right when the device's time is changed.
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
}

void GlobalService::AutoSyncTime() {
  const float now = SecondsSinceStart();
  if (!isInitial) return;
  if (now - lastAutoSyncTime > ConfigManager::Instance().configs.COFF_UPDATE_TIME_SERVER) {
    lastAutoSyncTime = now;
  }
}

void GlobalService::ReadyForSync() {
  isReadySync = true;
  syncLastTimeUpload = SecondsSinceStart();
}

void GlobalService::OnApplicationPause(bool paused) {
  if (paused) {
    // Pausing moves the start of the interval, so the check on return measures from the pause.
    lastAutoSyncTime = SecondsSinceStart();
  } else {
    AutoSyncTime();
  }
}

void GlobalService::ProcessLoginAsFacebookUser(const std::function<void(bool)>& callback) {
  if (callback) callback(true);
}

void GlobalService::OnFBLoggedIn(int resultCode) {
  // Only code 1 passes quietly; any other value, 0 included, is announced as a failed login.
  if (resultCode == 1) return;
  MessageBus::Annouce(Message(MessageBusType::FacebookLoginFailed));
  host::Log::Error("Log in facebook failed");
}

bool GlobalService::IsOnline() {
  return ParseClient::Instance().IsEnabled();
}

std::int64_t GlobalService::GetCurrentTimeServer() {
  const auto now = DateTimeTicks::Now().time_since_epoch();
  // A microsecond is ten ticks of 100 ns, so one second gives 10,000,000, which matches
  // kTicksPerSecond.
  const std::int64_t ticks =
      std::chrono::duration_cast<std::chrono::microseconds>(now).count() * 10;
  return kUnixEpochTicks + ticks + LocalOffsetSeconds() * kTicksPerSecond;
}

std::int64_t GlobalService::UnixTimeToDateTime(std::int64_t ms) {
  // The offset is fixed at the first call and kept in the settings, so the same `ms` gives the
  // same ticks after the device changes its zone. GetCurrentTimeServer works its offset out anew
  // each time.
  if (!host::Settings::HasKey("time_zone")) {
    host::Settings::SetInt("time_zone", static_cast<int>(LocalOffsetSeconds()));
    host::Settings::Save();
  }
  const std::int64_t offset = host::Settings::GetInt("time_zone");
  // The division drops the part below a second: 1500 ms with an offset of 3600 is 3601 seconds, or
  // 36,010,000,000 ticks after the epoch.
  return kUnixEpochTicks + (ms / 1000 + offset) * kTicksPerSecond;
}

TopQuery GlobalService::StoredTopPlayers() {
  TopQuery top;
  const std::string text = host::Settings::GetString(kTopKey);
  if (!text.empty() && !JsonSerializer::PopulateObject(text, top)) {
    host::Log::Warning("LOCAL_GLOBAL_TOP cannot be read");
    // Replaced by an empty list, so rows read before the parse failed are not shown.
    top = TopQuery{};
  }
  return top;
}

void GlobalService::QueryTopPlayers(std::function<void(const TopQuery&, bool)> done, int repeats) {
  nlohmann::json where;
  where["fbUsername"]["$exists"] = true;
  // The filter leaves out users without the name field, and the minus sign asks for descending
  // order.
  ParseClient::Instance().QueryClass(
      "_User", where, "-totalCrown", 10,
      [this, done = std::move(done), repeats](const CloudAnswer& answer) mutable {
        if (!answer.ok || !answer.result.is_array()) {
          if (repeats > 0 && ParseClient::Instance().IsEnabled()) {
            // Each retry hands `done` on with one repeat fewer, so `repeats` of 2 means at most
            // three requests. `done` is moved away here, which is why the lambda is mutable and
            // has to return straight after.
            QueryTopPlayers(std::move(done), repeats - 1);
            return;
          }
          topStatus = "internet problem";
          // The caller still gets the last stored list, with false to say that it is not fresh.
          // The stored copy is left alone.
          if (done) done(StoredTopPlayers(), false);
          return;
        }
        TopQuery top;
        for (const nlohmann::json& user : answer.result) {
          if (!user.is_object()) continue;
          UserCollectGrownModel row;
          auto text = [&](const char* key) {
            const auto it = user.find(key);
            return it != user.end() && it->is_string() ? it->get<std::string>() : std::string();
          };
          auto number = [&](const char* key) {
            const auto it = user.find(key);
            // A missing or non-numeric field counts as 0 and the row is kept.
            if (it == user.end() || !it->is_number()) return 0;
            // A number beyond the field's range is held at its end, never cast as it is.
            const double d = it->get<double>();
            constexpr double kMax = std::numeric_limits<std::int32_t>::max();
            // 3000000000 becomes 2147483647, and -3000000000 becomes -2147483647.
            return d >= 0.0 ? static_cast<std::int32_t>(std::min(d, kMax))
                            : static_cast<std::int32_t>(std::max(d, -kMax));
          };
          row.userName = text("fbUsername");
          row.linlAvatar = text("fbAvatar");
          row.fbId = text("facebook_id");
          row.totalGrown = number("totalCrown");
          row.totalStar = number("totalStar");
          top.data.push_back(std::move(row));
        }
        topStatus = "complete result rank";
        // Stored before `done` runs, so a callback that calls StoredTopPlayers sees the new list.
        // An empty answer counts as a success too and replaces the old list.
        host::Settings::SetString(kTopKey, JsonSerializer::Serialize(top));
        host::Settings::Save();
        if (done) done(top, true);
      });
}

bool GlobalService::SaveFeedback(const std::string& type, const std::string& message,
                                 const std::string& email, const std::string& userId) {
  // size() counts bytes, not letters: "hello" with 5 is refused, while a shorter word in a script
  // of several bytes per letter may pass.
  if (message.size() < 6) return false;
  nlohmann::json fields;
  fields["message"] = message;
  fields["email"] = email;
  fields["deviceID"] = host::Platform::DeviceUniqueId();
  fields["deviceModel"] = host::Platform::DeviceModel();
  fields["deviceName"] = host::Platform::DeviceName();
  fields["userID"] = userId;
  ParseClient::Instance().SaveObject(type, std::move(fields), [type](const CloudAnswer& answer) {
    if (!answer.ok) host::Log::Warning("Feedback (" + type + ") not sent: " + answer.error);
  });
  // True means that the feedback was handed to the client, not that it arrived; a failed send only
  // shows in the log.
  return true;
}
