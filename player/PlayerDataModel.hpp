// The player record: identity, currencies, lives, level, per-song bests, favourites, purchases.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/LevelStanding.hpp"
#include "player/PlayerSongModel.hpp"
#include "player/SyncLocalData.hpp"
#include "util/JsonSerializer.hpp"

// Every field is saved under its own name. Changes made through the operations raise the save
// mark `is_need_save` and the upload mark `is_need_sync`; the service clears the save mark
// when it writes the profile.
class PlayerDataModel {
 public:
  std::int32_t index_update = 1;
  std::string device_id;
  std::string device_sync_name;
  std::string facebook_id;
  std::string facebook_name;
  std::string facebook_firstName;
  std::string facebook_middleName;
  std::string facebook_lastName;
  std::string facebook_location;
  std::string birth_day;
  std::string email;
  std::int32_t last_song_played_id = 0;
  std::int32_t coin = 0;
  std::int32_t status = 0;
  std::int32_t life = 30;
  std::int32_t level = 1;
  std::int32_t exp_next_level = 0;  // experience still missing to reach level + 1
  std::int32_t ruby = 0;
  std::int64_t last_time_disconnect = 0;
  std::int64_t last_login = 0;
  std::int32_t rubies_achive = 0;  // sum of the diamonds received
  std::int32_t rubies_spend = 0;   // sum of the diamonds spent, negative
  std::string device_model;
  std::string device_name;
  std::string device_os;
  std::optional<::SyncLocalData> sync_local_data = ::SyncLocalData();
  std::map<std::int32_t, PlayerSongModel> song_data;
  std::optional<std::vector<std::int32_t>> favorite;
  std::map<std::string, std::int64_t> song_buy;
  std::int32_t total_friend = 0;
  std::string one_signal;
  std::optional<std::string> one_signal_user_id;
  bool is_need_save = false;
  bool is_need_sync = false;
  // The latest game clock (local ticks) the time rules have used: a clock set behind it starts
  // no new quest set and recharges no lives. 0 in records from before it was kept.
  std::int64_t clock_mark = 0;

  // A blank record: construction steps without the catalogue song (no song_data entry,
  // last_song_played_id 0). Deserialization targets and tests start here.
  PlayerDataModel();
  // A new player: the blank record plus an entry (star, crown, score 0) for the catalogue's
  // first song, which is also the song offered for replay.
  explicit PlayerDataModel(std::int32_t firstSongId);
  // A new player built on the loaded catalogue; nullopt with a reason when there is none.
  static std::optional<PlayerDataModel> CreateNew(std::string* error = nullptr);

  // "ANR_" + the platform's device id without "-", all lower case; worked out once.
  static const std::string& GetDeviceId();

  // ---- property operations: a write that changes the value raises both marks ----
  const std::string& DeviceId() const { return device_id; }
  void DeviceId(std::string_view value) { SetText(device_id, value); }
  // Filled with the device id first when empty (no marks).
  const std::string& DeviceSyncName();
  const std::string& FacebookId() const { return facebook_id; }
  void FacebookId(std::string_view value) { SetText(facebook_id, value); }
  const std::string& FacebookName() const { return facebook_name; }
  void FacebookName(std::string_view value) { SetText(facebook_name, value); }
  const std::string& FacebookFirstName() const { return facebook_firstName; }
  void FacebookFirstName(std::string_view value) { SetText(facebook_firstName, value); }
  const std::string& FacebookMiddleName() const { return facebook_middleName; }
  void FacebookMiddleName(std::string_view value) { SetText(facebook_middleName, value); }
  const std::string& FacebookLastName() const { return facebook_lastName; }
  void FacebookLastName(std::string_view value) { SetText(facebook_lastName, value); }
  const std::string& FacebookLocation() const { return facebook_location; }
  void FacebookLocation(std::string_view value) { SetText(facebook_location, value); }
  const std::string& Birthday() const { return birth_day; }
  void Birthday(std::string_view value) { SetText(birth_day, value); }
  const std::string& Email() const { return email; }
  void Email(std::string_view value) { SetText(email, value); }
  std::int32_t LastSongPlayId() const { return last_song_played_id; }
  void LastSongPlayId(std::int32_t value) { SetValue(last_song_played_id, value); }
  std::int32_t Coin() const { return coin; }
  void Coin(std::int32_t value) { SetValue(coin, value); }
  std::int32_t Status() const { return status; }
  void Status(std::int32_t value) { SetValue(status, value); }
  std::int32_t Life() const { return life; }
  void Life(std::int32_t value) { SetValue(life, value); }
  std::int32_t Level() const { return level; }
  void Level(std::int32_t value) { SetValue(level, value); }
  std::int32_t ExpNextLevel() const { return exp_next_level; }
  void ExpNextLevel(std::int32_t value) { SetValue(exp_next_level, value); }
  std::int32_t Ruby() const { return ruby; }
  void Ruby(std::int32_t value) { SetValue(ruby, value); }
  // A negative stored value reads as 0 and is reset to 0.
  std::int64_t LastTimeDisconnect();
  void LastTimeDisconnect(std::int64_t value) { SetValue(last_time_disconnect, value); }
  std::int64_t LastLogin() const { return last_login; }
  void LastLogin(std::int64_t value) { SetValue(last_login, value); }
  std::int32_t RubiesAchive() const { return rubies_achive; }
  void RubiesAchive(std::int32_t value) { SetValue(rubies_achive, value); }
  std::int32_t RubiesSpend() const { return rubies_spend; }
  void RubiesSpend(std::int32_t value) { SetValue(rubies_spend, value); }
  // The device texts are refreshed at every start and never raise the marks.
  const std::string& DeviceModel() const { return device_model; }
  void DeviceModel(std::string_view value) { device_model = value; }
  const std::string& DeviceName() const { return device_name; }
  void DeviceName(std::string_view value) { device_name = value; }
  const std::string& DeviceOS() const { return device_os; }
  void DeviceOS(std::string_view value) { device_os = value; }
  // The block, made first when absent (no marks).
  ::SyncLocalData& SyncLocalData();
  void SyncLocalData(const std::optional<::SyncLocalData>& value);
  std::int32_t TotalFriend() const { return total_friend; }
  void TotalFriend(std::int32_t value) { SetValue(total_friend, value); }
  const std::string& OneSignal() const { return one_signal; }
  void OneSignal(std::string_view value) { SetText(one_signal, value); }
  const std::optional<std::string>& OneSignalUserID() const { return one_signal_user_id; }
  void OneSignalUserID(const std::optional<std::string>& value);
  const std::map<std::int32_t, PlayerSongModel>& SongData() const { return song_data; }
  const std::map<std::string, std::int64_t>& SongBuy() const { return song_buy; }
  // Stores and raises both marks, changed or not.
  void SongBuy(std::map<std::string, std::int64_t> value);

  // ---- record operations ----
  void NeedSave();      // both marks
  void NeedSaveOnly();  // the save mark only
  void ResetUpdateTurn();
  // Adds (isTrue) or removes the id; true only when it was added. Raises both marks always.
  bool SetFavorite(std::int32_t idsong, bool isTrue);
  const std::optional<std::vector<std::int32_t>>& GetListIdSongFavourite() const {
    return favorite;
  }
  bool SongPlayed(std::int32_t idsong) const { return song_data.count(idsong) != 0; }
  // Records a run's result; true when anything changed.
  bool UpdateSongDataScore(std::int32_t id, std::int32_t crown, std::int32_t star,
                           std::int32_t score);
  std::int32_t GetTotalStar() const;   // stars of the songs without crowns
  std::int32_t GetTotalCrown() const;  // crowns of every song
  std::int64_t GetTotalRanking() const;
  // Adds experience (0 or more) against the user-level table; the levels reached, in order.
  // Never fails to its caller: a table problem is logged and answers an empty list.
  std::vector<std::int32_t> AddExpLevel(std::int32_t exp);
  // Takes a level standing worked out before (a run's outcome); marks the record when it moves.
  void ApplyLevel(const LevelStanding& standing);
  // The song's best as the record holds it (id -1 when never finished).
  PlayerSongModel SongBestOf(std::int32_t id) const;
  // Puts a best worked out before (a run's outcome) into the record; marks it when it changes.
  void StoreSongBest(const PlayerSongModel& best);
  // Copies the platform's device model, system and name (no marks); failures keep the old.
  void SetupDeviceInfo();

 private:
  void Mark() {
    is_need_save = true;
    is_need_sync = true;
  }
  void SetText(std::string& field, std::string_view value) {
    if (field != value) {
      field = value;
      Mark();
    }
  }
  template <class T>
  void SetValue(T& field, T value) {
    if (field != value) {
      field = value;
      Mark();
    }
  }
};
TILES_JSON_RECORD(PlayerDataModel, index_update, device_id, device_sync_name, facebook_id,
                  facebook_name, facebook_firstName, facebook_middleName, facebook_lastName,
                  facebook_location, birth_day, email, last_song_played_id, coin, status, life,
                  level, exp_next_level, ruby, last_time_disconnect, last_login, rubies_achive,
                  rubies_spend, device_model, device_name, device_os, sync_local_data, song_data,
                  favorite, song_buy, total_friend, one_signal, one_signal_user_id, is_need_save,
                  is_need_sync, clock_mark);
