// The high-water mark of the game clock, kept in the player record: the time rules count from
// the later of the clock and the mark, so setting the clock back gains nothing.
#pragma once

#include <cstdint>

class ClockMark {
 public:
  // Raises the record's mark to `localTicks` when that is later (saved with the record's next
  // write); the mark after it, 0 without a record.
  static std::int64_t Raise(std::int64_t localTicks);
  static std::int64_t Get();
  // Whether `localTicks` lies behind the mark: a clock set back.
  static bool IsBehind(std::int64_t localTicks) { return localTicks < Get(); }
};
