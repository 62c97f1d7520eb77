// Action-log record operations.
#include "analytics/LogActionModel.hpp"

// Changes the action-log record and notes through Mark that it must be saved and synced. The
// setters leave the flags alone when the value is the same, while the Add methods mark on every
// call.
void LogActionModel::Mark() {
  is_need_save = true;
  is_need_sync = true;
}

// The field is chosen by member pointer, as in SetCounter(&LogActionModel::ruby_spent, 5), so one
// setter serves all the integer counters.
void LogActionModel::SetCounter(std::int32_t LogActionModel::*field, std::int32_t value) {
  if (this->*field == value) return;
  this->*field = value;
  Mark();
}

void LogActionModel::SetTime(float LogActionModel::*field, float value) {
  if (this->*field == value) return;
  this->*field = value;
  Mark();
}

void LogActionModel::AddSongPlay(const std::string& key) {
  ++song_play[key];
  Mark();
}

void LogActionModel::AddItemSpendRuby(const std::string& key) {
  ++item_spend_ruby[key];
  Mark();
}

void LogActionModel::AddSongDownloadTime(const std::string& key, float seconds) {
  // Replaces the earlier time for this key; times are not added up.
  song_download_time[key] = seconds;
  Mark();
}

// Neither making the map nor writing through the returned reference sets the save and sync flags.
std::map<std::int32_t, std::int32_t>& LogActionModel::GetLogMaxStar() {
  if (!log_max_star) log_max_star.emplace();
  return *log_max_star;
}

bool LogActionModel::HasUpdateData() const {
  // The first operand is 64-bit, which makes the whole sum 64-bit and keeps large counters from
  // overflowing. The averages are left out: three of them start at -1 and would make a fresh
  // record look used.
  const std::int64_t sum =
      std::int64_t{ruby_reward} + coin_reward + count_song_purchase + ruby_spent + coin_spent +
      click_ads + native_ads + native_ads_show + video_ads + play_easy + play_normal + play_hard +
      complete_easy + complete_normal + complete_hard + star_easy + star_normal + star_hard +
      section_in_day + count_invite + count_invite_success + show_ranking + count_invite_challenge +
      count_accept_challenge + count_cancel_challenge + enable_push_permission;
  return sum != 0 || total_time_in_game != 0.0f || !song_play.empty() ||
         !song_download_time.empty() || !item_spend_ruby.empty() ||
         (log_max_star && !log_max_star->empty());
}
