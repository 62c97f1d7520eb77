// The tile rules' arithmetic.
#include "gameplay/TileRules.hpp"

#include <algorithm>
#include <cmath>

namespace TileRules {

// The finger is tested first, so a far finger gives 1 even with the tile exactly on the line.
// Limits are exclusive: with the default windows a centre 60 away rates 2 and one 200 away rates
// 1.
int Rating(float perfectLineY, float fingerY, float tileCentreY, const RatingWindows& windows) {
  if (std::fabs(perfectLineY - fingerY) >= windows.withNote) return 1;
  const float d = std::fabs(perfectLineY - tileCentreY);
  if (d < windows.perfect) return 3;
  if (d < windows.good) return 2;
  return 1;
}

// Negative when the offset is larger than the lead. A lead of 0.05 s, an offset of 0.02 s and 1000
// units per second give 30 units up.
float PressLineShift(float leadSeconds, float offsetSeconds, float unitsPerSecond) {
  return (leadSeconds - offsetSeconds) * unitsPerSecond;
}

int Points(int rating, int bonus, const RatingPoints& points) {
  switch (rating) {
    case 3:
      return points.perfect;
    case 2:
      return points.good;
    case 1:
      return points.bad;
    default:
      return bonus;
  }
}

// For a short tile at y 1000, self-play presses once the bottom edge passes 700, while a player
// misses it only past 1480.
float TopHeightForPass(float tileY, float acceptPass, bool selfPlaying) {
  return selfPlaying ? tileY - kSelfPlayPressBelow : tileY + acceptPass;
}

bool IsPassed(float bottomY, float tileY, float acceptPass, bool selfPlaying) {
  return bottomY > TopHeightForPass(tileY, acceptPass, selfPlaying);
}

// A 480-unit tile at y 1000 is recycled once the bottom edge is above 1880.
float TopHeightForReset(float tileY, int height) {
  return tileY + static_cast<float>(height) + kRecycleAbove;
}

bool IsLeftBehind(float bottomY, float tileY, int height) {
  return bottomY > TopHeightForReset(tileY, height);
}

bool IsWrongPress(float x, float y, float startTileY, const Row* rows, std::size_t count) {
  if (y <= startTileY + kStartRowHeight) return false;
  const std::size_t n = std::min<std::size_t>(count, kWrongPressRows);
  for (std::size_t i = 0; i < n; ++i) {
    const Row& row = rows[i];
    // Both edges count as inside, so a press exactly between two touching rows belongs to the
    // lower one, and the first row that contains y decides the result.
    if (y < row.y || y > row.y + static_cast<float>(row.height)) continue;
    if (x >= row.x && x <= row.x + static_cast<float>(kColumnWidth)) return false;
    return row.clickable;
  }
  return false;
}

int LongTileHeight(float duration, float distancePerSecond) {
  return static_cast<int>(std::floor(duration * distancePerSecond));
}

int LongTileScore(float duration) {
  // The quotient is truncated, not rounded: 0.75 s gives 2.5 and scores 2.
  const float q = duration / kScoreSeconds;
  const int s = static_cast<int>(q);
  return s < 1 ? 1 : s;
}

int LongTileBonus(int heightUnits) {
  // Halves go to the even neighbour.
  const int n = static_cast<int>(
      std::nearbyint(static_cast<double>(heightUnits) / static_cast<double>(kBonusUnits)));
  // 1200 units are 2.5 steps, rounded to 2, and pay 1; 1680 are 3.5, rounded to 4, and pay 3.
  return n - 1 > 1 ? n - 1 : 1;
}

// With the tile at 400, a finger at 900 fills up to 690, while one at 500 would give 290 and is
// raised to 380.
float FillStart(float fingerY, float tileY) {
  return std::max(fingerY + kFillReachAboveFinger - tileY, kFillAtLeast);
}

// Factors below 1 count as 1. A factor of 1.5 gives 800, and growth stops at factor 2.
float ShortTileColliderHeight(float speedFactor) {
  const float s = std::max(speedFactor, 1.0f);
  return kShortColliderBase + std::min(kColliderGrowthPerSpeed * (s - 1.0f), kMaxColliderExtra);
}

// Unlike the short tile, a factor between 0 and 1 shrinks the area: 0.5 gives 700 - 120 + 100 =
// 680. Factor 1 gives 800, 2 or more gives 1040, and 0 or less leaves 700 without the pad.
float LongTileColliderHeight(float speedFactor) {
  const float extra = speedFactor > 0.0f ? std::min(kColliderGrowthPerSpeed * (speedFactor - 1.0f),
                                                    kMaxColliderExtra) +
                                               kLongColliderPad
                                         : 0.0f;
  return kLongColliderBase + extra;
}

float NoteDieScale(int height) {
  return std::floor((static_cast<float>(height) / static_cast<float>(kShortTileHeight)) * 100.0f /
                    kDieMarkerDivisor);
}

}  // namespace TileRules
