// Enumerations and small records of the progression subsystem (quests, weekly reward).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "util/JsonSerializer.hpp"

// The game events that advance daily quests. The names are written to the quest file.
enum class DAILYQUEST_PARAM : int {
  PLAY_STAR = 0,
  FINISH_SONG = 1,
  COMBO = 2,
  SONG_RATE = 3,
  HEADPHONE = 4,
  HIT_PERFECT = 5,
  SCORE = 6,
  STAR_SONG = 7,
  BATTLE_WIN = 8,
};
TILES_JSON_ENUM(DAILYQUEST_PARAM, PLAY_STAR, FINISH_SONG, COMBO, SONG_RATE, HEADPHONE, HIT_PERFECT,
                SCORE, STAR_SONG, BATTLE_WIN);

// State of one quest and of the whole day's set.
enum class DailyQuestStatus : int { Running = 0, Finished = 1, Claimed = 2, Lock = 3 };
TILES_JSON_ENUM(DailyQuestStatus, Running, Finished, Claimed, Lock);

// The challenge modes that carry a weekly reward.
enum class WeeklyRewardType : int { beginner = 0, skilled = 1 };
TILES_JSON_ENUM(WeeklyRewardType, beginner, skilled);

// One weekly reward won in a challenge table: the pop-up's argument.
struct DataWeeklyReward {
  std::int32_t rubyReward = 0;
  WeeklyRewardType type = WeeklyRewardType::beginner;
  std::string rewardId;  // the server's name for it, given back once it is paid; may be empty

  DataWeeklyReward() = default;
  DataWeeklyReward(WeeklyRewardType rewardType, std::int32_t ruby, std::string id = {})
      : rubyReward(ruby), type(rewardType), rewardId(std::move(id)) {}
};

// Weekly rewards paid but not yet known to the server as paid, kept in their own small file
// from before the diamonds are saved until the server's acknowledgement: a game stopped in
// between tells at the next check, from the profile's earned total, whether each was paid, so
// the server's next offer of it is acknowledged instead of paid again (or, unpaid, paid then).
struct WeeklyRewardPayment {
  std::string rewardId;
  std::int32_t ruby = 0;
  std::int32_t rubies_achive = 0;  // the profile's earned total before this payment
};
TILES_JSON_RECORD(WeeklyRewardPayment, rewardId, ruby, rubies_achive);
struct WeeklyRewardJournal {
  std::vector<WeeklyRewardPayment> payments;
};
TILES_JSON_RECORD(WeeklyRewardJournal, payments);

// A quest claim being paid, kept in its own small file from before the diamonds are saved until
// the quest file says "Claimed": a game stopped in between finds out at the next start whether
// the profile got the reward (it differs from the figures kept here) and finishes the claim, so
// a claim is never paid twice nor marked without its pay.
struct QuestClaimJournal {
  std::int32_t questId = 0;
  std::int64_t time_start = 0;  // of the day's set the quest belongs to
  std::int32_t rubies_achive = 0;
  std::int32_t level = 0;
  std::int32_t exp_next_level = 0;
};
TILES_JSON_RECORD(QuestClaimJournal, questId, time_start, rubies_achive, level, exp_next_level);

// The upper-case name of an event, as the quest table's paramEffect names it.
inline std::string_view DailyQuestParamName(DAILYQUEST_PARAM param) {
  for (const auto& entry : TilesJsonEnumNames(param)) {
    if (entry.value == param) return entry.name;
  }
  return {};
}
