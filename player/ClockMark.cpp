// The game clock's high-water mark in the player record.
#include "player/ClockMark.hpp"

#include "player/PlayerDataService.hpp"
#include "player/SyncLocalData.hpp"

std::int64_t ClockMark::Raise(std::int64_t localTicks) {
  if (!PlayerDataService::HasInstance()) return 0;
  PlayerDataModel* record = PlayerDataService::Instance().GetPlayerData();
  if (record == nullptr) return 0;
  // Only believable times count: a damaged clock far ahead must not hold the rules for years.
  if (localTicks > record->clock_mark && localTicks > SyncLocalData::kEarliestGameTime &&
      localTicks < SyncLocalData::kLatestGameTime) {
    record->clock_mark = localTicks;
  }
  return record->clock_mark;
}

std::int64_t ClockMark::Get() {
  if (!PlayerDataService::HasInstance()) return 0;
  const PlayerDataModel* record = PlayerDataService::Instance().GetPlayerData();
  return record != nullptr ? record->clock_mark : 0;
}
