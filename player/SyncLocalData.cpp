// Game-time rules of the synchronisation block.
#include "player/SyncLocalData.hpp"

// Ignores new game times outside the window and, on reading, replaces a stored time before 2016
// with the local clock.
void SyncLocalData::SetCurrentTime(std::int64_t tick) {
  if (tick > kEarliestGameTime && tick < kLatestGameTime) current_game_time = tick;
}

std::int64_t SyncLocalData::GetCurrentTime() {
  if (current_game_time >= kEarliestGameTime) return current_game_time;
  current_game_time = DateTimeTicks::LocalNow();
  return current_game_time;
}
