// The synchronisation times of the player record: daily reward, life recharge, game clock.
#pragma once

#include <cstdint>

#include "player/DateTimeTicks.hpp"
#include "util/JsonSerializer.hpp"

// None of these operations raises the record's marks.
class SyncLocalData {
 public:
  // 2016-01-01 00:00:00 and 2055-01-01 00:00:00, the window of believable game times.
  static constexpr std::int64_t kEarliestGameTime = DateTimeTicks::FromCivil(2016, 1, 1);
  static constexpr std::int64_t kLatestGameTime = DateTimeTicks::FromCivil(2055, 1, 1);

  std::int64_t last_claim_reward_time = 0;
  std::int64_t last_update_turn = 0;  // start of the running life recharge; 0 when none
  std::int64_t current_game_time = 0;
  bool is_alpha_user = false;

  void SetCurrentTurnTime(std::int64_t tick) { last_update_turn = tick; }
  // Keeps `tick` only when it lies strictly inside the believable window.
  void SetCurrentTime(std::int64_t tick);
  // The stored game time when it is 2016 or later; otherwise the local clock now, kept.
  std::int64_t GetCurrentTime();
  bool IsAlphaUser() const { return is_alpha_user; }

  bool operator==(const SyncLocalData&) const = default;
};
TILES_JSON_RECORD(SyncLocalData, last_claim_reward_time, last_update_turn, current_game_time,
                  is_alpha_user);
