// Player record rules: construction, marks, favourites, song bests, totals and levels.
#include "player/PlayerDataModel.hpp"

#include <algorithm>
#include <cctype>
#include <exception>
#include <stdexcept>

#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Singleton.hpp"
#include "player/SongBest.hpp"
#include "startup/ConfigManager.hpp"

namespace {

// The device id is worked out once per process (and again after a process-state reset).
std::optional<std::string>& CachedDeviceId() {
  static std::optional<std::string> cached;
  return cached;
}

}  // namespace

PlayerDataModel::PlayerDataModel() {
  device_id = GetDeviceId();
  device_sync_name = device_id;
  SetupDeviceInfo();
}

// The delegated constructor fills in the device fields first; the starting song then gets an entry
// with zero results.
PlayerDataModel::PlayerDataModel(std::int32_t firstSongId) : PlayerDataModel() {
  song_data[firstSongId] = PlayerSongModel(firstSongId, 0, 0, 0);
  last_song_played_id = firstSongId;
}

// Needs the song catalogue loaded beforehand, since a new player's record starts from its first
// song.
std::optional<PlayerDataModel> PlayerDataModel::CreateNew(std::string* error) {
  ConfigSongData::RecordPtr first = ConfigManager::Instance().FirstSong();
  if (!first) {
    if (error != nullptr) *error = "the song catalogue is not loaded or has no song";
    return std::nullopt;
  }
  return PlayerDataModel(first->id);
}

// The id is the prefix plus the platform id without dashes, all in lower case: "AB-12" gives
// "anr_ab12". The returned reference points into the cache and ends when the cache is reset.
const std::string& PlayerDataModel::GetDeviceId() {
  std::optional<std::string>& cached = CachedDeviceId();
  if (!cached) {
    std::string raw = host::Platform::DeviceUniqueId();
    std::string id = "ANR_";
    for (const char c : raw) {
      if (c != '-') id.push_back(c);
    }
    // tolower is undefined for negative values, hence the cast through unsigned char.
    for (char& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    cached = std::move(id);
    host::detail::RegisterSingletonTeardown([] { CachedDeviceId().reset(); });
  }
  return *cached;
}

const std::string& PlayerDataModel::DeviceSyncName() {
  if (device_sync_name.empty()) device_sync_name = GetDeviceId();
  return device_sync_name;
}

std::int64_t PlayerDataModel::LastTimeDisconnect() {
  // A negative stored time is corrected to 0 in place, without marking the record.
  if (last_time_disconnect < 0) last_time_disconnect = 0;
  return last_time_disconnect;
}

::SyncLocalData& PlayerDataModel::SyncLocalData() {
  // Creates the section on first use without marking the record, so code that changes it through
  // this reference must mark it itself, as ResetUpdateTurn does.
  if (!sync_local_data) sync_local_data.emplace();
  return *sync_local_data;
}

void PlayerDataModel::SyncLocalData(const std::optional<::SyncLocalData>& value) {
  // Setting an equal value does not mark the record.
  if (sync_local_data != value) {
    sync_local_data = value;
    Mark();
  }
}

void PlayerDataModel::OneSignalUserID(const std::optional<std::string>& value) {
  if (one_signal_user_id != value) {
    one_signal_user_id = value;
    Mark();
  }
}

void PlayerDataModel::SongBuy(std::map<std::string, std::int64_t> value) {
  song_buy = std::move(value);
  Mark();
}

void PlayerDataModel::NeedSave() {
  Mark();
}

void PlayerDataModel::NeedSaveOnly() {
  // Sets just this flag and bypasses Mark, unlike NeedSave.
  is_need_save = true;
}

void PlayerDataModel::ResetUpdateTurn() {
  SyncLocalData().last_update_turn = 0;
  Mark();
}

// True only when the song was newly added; a removal or a repeated add returns false. The record
// is marked in each case.
bool PlayerDataModel::SetFavorite(std::int32_t idsong, bool isTrue) {
  if (!favorite) favorite.emplace();
  bool added = false;
  auto it = std::find(favorite->begin(), favorite->end(), idsong);
  if (it != favorite->end()) {
    if (!isTrue) favorite->erase(it);
  } else if (isTrue) {
    favorite->push_back(idsong);
    added = true;
  }
  Mark();
  return added;
}

bool PlayerDataModel::UpdateSongDataScore(std::int32_t id, std::int32_t crown, std::int32_t star,
                                          std::int32_t score) {
  const SongBest after = SongBest::After(SongBestOf(id), id, crown, star, score);
  if (after.changed) StoreSongBest(after.best);
  return after.changed;
}

PlayerSongModel PlayerDataModel::SongBestOf(std::int32_t id) const {
  const auto it = song_data.find(id);
  // A song without an entry gives a default record in which `id` is not filled in, which is why
  // UpdateSongDataScore passes the id separately.
  if (it == song_data.end()) return {};
  PlayerSongModel best = it->second;
  // The map key decides, whatever id the stored entry carries.
  best.id = id;
  return best;
}

void PlayerDataModel::StoreSongBest(const PlayerSongModel& best) {
  PlayerSongModel& entry = song_data[best.id];
  if (entry == best) return;
  entry = best;
  Mark();
}

std::int32_t PlayerDataModel::GetTotalStar() const {
  std::int32_t total = 0;
  for (const auto& [id, song] : song_data) {
    // A song with a crown no longer counts its stars: crown 0 with 2 stars adds 2, crown 1 with 3
    // stars adds 0.
    if (song.crown <= 0) total += song.star;
  }
  return total;
}

std::int32_t PlayerDataModel::GetTotalCrown() const {
  std::int32_t total = 0;
  for (const auto& [id, song] : song_data) total += song.crown;
  return total;
}

std::int64_t PlayerDataModel::GetTotalRanking() const {
  // 32-bit arithmetic, widened afterwards; the wrap is done on unsigned values to stay defined.
  const auto ranking = static_cast<std::uint32_t>(GetTotalCrown()) * 10000u +
                       static_cast<std::uint32_t>(GetTotalStar());
  // 3 crowns and 25 stars give 30025. 214749 crowns without stars give 2147490000, which is beyond
  // the signed range and comes back as -2147477296.
  return static_cast<std::int32_t>(ranking);
}

// With 50 missing at level 3, 120 experience and a need of 100 at level 4, the player reaches
// level 4 with 30 missing, and {4} is returned. On failure level and count-down stay as they were,
// and the empty list looks the same as no level-up.
std::vector<std::int32_t> PlayerDataModel::AddExpLevel(std::int32_t exp) {
  const Result<LevelStanding> after = LevelStanding::AfterExperience(
      level, exp_next_level, exp, ConfigManager::Instance().configUserLevel.get());
  if (!after) {
    host::Log::Error("AddExpLevel :" + after.Error());
    return {};
  }
  ApplyLevel(*after);
  return after->reached;
}

void PlayerDataModel::ApplyLevel(const LevelStanding& standing) {
  Level(standing.level);
  ExpNextLevel(standing.expNextLevel);
}

void PlayerDataModel::SetupDeviceInfo() {
  try {
    // All three texts are read before any is stored, so an exception midway cannot leave a mix of
    // old and new values.
    std::string model = host::Platform::DeviceModel();
    std::string os = host::Platform::OperatingSystem();
    std::string name = host::Platform::DeviceName();
    device_model = std::move(model);
    device_os = std::move(os);
    device_name = std::move(name);
  } catch (...) {
    // The platform may not know; the old texts stay.
  }
}
