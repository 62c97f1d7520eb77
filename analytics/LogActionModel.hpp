// The action-log record: counters of what the player does, kept on the device.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "util/JsonSerializer.hpp"

// Holds the action log as plain public fields, together with the flags that say it still has to be
// saved or synced. The setters and Add methods change a field and raise both flags; a direct write
// to a field raises neither. The record macro below the class lists the fields for the JSON
// serializer, which LogActionService uses to write and read the file.
class LogActionModel {
 public:
  // HasUpdateData names its counters one by one, so a new counter counts as data only once it is
  // added to that sum.
  std::int32_t ruby_reward = 0;
  std::int32_t coin_reward = 0;
  std::int32_t count_song_purchase = 0;
  std::int32_t ruby_spent = 0;
  std::int32_t coin_spent = 0;
  std::int32_t click_ads = 0;
  std::int32_t native_ads = 0;
  std::int32_t native_ads_show = 0;
  std::int32_t video_ads = 0;
  std::int32_t play_easy = 0;
  std::int32_t play_normal = 0;
  std::int32_t play_hard = 0;
  std::int32_t complete_easy = 0;
  std::int32_t complete_normal = 0;
  std::int32_t complete_hard = 0;
  std::int32_t star_easy = 0;
  std::int32_t star_normal = 0;
  std::int32_t star_hard = 0;
  // Starts at -1 rather than 0, so an average that was never set differs from an average of zero.
  std::int32_t average_easy = -1;
  std::int32_t average_normal = -1;
  std::int32_t average_hard = -1;
  std::int32_t section_in_day = 0;
  float average_session = 0.0f;
  float total_time_in_game = 0.0f;
  // Stored with the record, but HasUpdateData does not look at this or the temp time below.
  std::int32_t section_in_day_temp = 0;
  float total_time_in_game_temp = 0.0f;
  std::int32_t count_invite = 0;
  std::int32_t count_invite_success = 0;
  std::int32_t show_ranking = 0;
  std::int32_t count_invite_challenge = 0;
  std::int32_t count_accept_challenge = 0;
  std::int32_t count_cancel_challenge = 0;
  std::int32_t enable_push_permission = 0;
  std::map<std::string, std::int32_t> song_play;
  // Seconds by key, holding the latest value given; the maps on either side of it count upwards
  // instead.
  std::map<std::string, float> song_download_time;
  std::map<std::string, std::int32_t> item_spend_ruby;
  // Absent until GetLogMaxStar is first called or a file supplies it. HasUpdateData treats an
  // absent map and an empty one alike.
  std::optional<std::map<std::int32_t, std::int32_t>> log_max_star;
  // LogActionService clears this just before it writes the file and sets it again if the write
  // fails.
  bool is_need_save = false;
  // Raised together with is_need_save but not cleared by a save. It is part of the stored record,
  // so a pending sync is still known after a restart.
  bool is_need_sync = false;

  // Property setters: a changed value marks the record for saving and syncing.
  void SetCounter(std::int32_t LogActionModel::*field, std::int32_t value);
  // Compares exactly, so even a tiny change in the time marks the record.
  void SetTime(float LogActionModel::*field, float value);
  // One more for `key` (the first makes it 1).
  void AddSongPlay(const std::string& key);
  void AddItemSpendRuby(const std::string& key);
  void AddSongDownloadTime(const std::string& key, float seconds);
  // The map of best stars, made on first use.
  std::map<std::int32_t, std::int32_t>& GetLogMaxStar();
  // Whether any counter or map holds something.
  bool HasUpdateData() const;

 private:
  void Mark();
};

// A field added to the class has to be listed here too, or it is not part of the JSON record.
TILES_JSON_RECORD(LogActionModel, ruby_reward, coin_reward, count_song_purchase, ruby_spent,
                  coin_spent, click_ads, native_ads, native_ads_show, video_ads, play_easy,
                  play_normal, play_hard, complete_easy, complete_normal, complete_hard, star_easy,
                  star_normal, star_hard, average_easy, average_normal, average_hard,
                  section_in_day, average_session, total_time_in_game, section_in_day_temp,
                  total_time_in_game_temp, count_invite, count_invite_success, show_ranking,
                  count_invite_challenge, count_accept_challenge, count_cancel_challenge,
                  enable_push_permission, song_play, song_download_time, item_spend_ruby,
                  log_max_star, is_need_save, is_need_sync);
