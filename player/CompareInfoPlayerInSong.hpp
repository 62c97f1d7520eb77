// The order of a per-song ranking: crowns, then stars, then score, then name.
#pragma once

#include <cstdint>
#include <string_view>

#include "player/InfoPlayerInSong.hpp"

class CompareInfoPlayerInSong {
 public:
  // Negative when `a` ranks before `b`, positive when after, 0 when equal.
  static std::int32_t Compare(const InfoPlayerInSong& a, const InfoPlayerInSong& b);
  // Names in reading order: letters compared without case first, then lower case before upper
  // case: "adam" < "bea" < "Bea" < "bob".
  static std::int32_t CompareNames(std::string_view a, std::string_view b);
  // For std::sort: true when `a` ranks before `b`.
  bool operator()(const InfoPlayerInSong& a, const InfoPlayerInSong& b) const {
    return Compare(a, b) < 0;
  }
};
