// Raises a level's scroll distance until its rows clear each other, thinning what stays close.
#include "song/TilePlacement.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "host/core/Log.hpp"
#include "song/SongSegments.hpp"

namespace {

// Board positions are single precision: a row that ends a hundredth of a unit into the next one
// still reads as touching, not overlapping.
constexpr float kTolerance = 0.01f;

// Rows closer than this start together: the generator pairs them, so they are never two rows.
constexpr float kTogether = 0.005f;

bool IsPaired(const NoteData& row) {
  return row.type == NoteDataType::Dual_Single || row.type == NoteDataType::Dual_Multi;
}

}  // namespace

bool TilePlacement::Clears(const NoteData& row, const NoteData& later, bool twoBehind,
                           float distancePerSecond) {
  const float gap = later.timeAppear - row.timeAppear;
  if (gap < kTogether) return false;
  if (row.duration > 0.0f) {
    // A long tile's height scales with the distance, so only its seconds count.
    return (gap - row.duration) * distancePerSecond + kTolerance >= 0.0f;
  }
  // A paired row's partner column is its main column's couple, which may be the column of the
  // row next to it.
  if (!twoBehind && !IsPaired(row) && !IsPaired(later)) return true;
  return gap * distancePerSecond + kTolerance >= kShortTileHeight;
}

bool TilePlacement::Holds(const std::vector<NoteData>& tiles, float distancePerSecond) {
  if (distancePerSecond <= 0.0f) return tiles.size() < 2;
  for (std::size_t i = 1; i < tiles.size(); ++i) {
    if (!Clears(tiles[i - 1], tiles[i], false, distancePerSecond)) return false;
    if (i >= 2 && !Clears(tiles[i - 2], tiles[i], true, distancePerSecond)) return false;
  }
  return true;
}

float TilePlacement::RequiredDistance(const std::vector<NoteData>& tiles) {
  float need = 0.0f;
  auto apart = [&](const NoteData& row, const NoteData& later) {
    if (row.duration > 0.0f) return;
    const float gap = later.timeAppear - row.timeAppear;
    if (gap > 0.0f) need = std::max(need, std::ceil(kShortTileHeight / gap));
  };
  for (std::size_t i = 1; i < tiles.size(); ++i) {
    if (IsPaired(tiles[i - 1]) || IsPaired(tiles[i])) apart(tiles[i - 1], tiles[i]);
    if (i >= 2) apart(tiles[i - 2], tiles[i]);
  }
  return need;
}

TilePlacement::Outcome TilePlacement::Place(std::vector<NoteData>& tiles, float offered,
                                            int segmentCount, float maxDistance) {
  Outcome out;
  out.distancePerSecond = offered;
  if (offered > 0.0f && Holds(tiles, offered)) return out;

  float distance = std::min(std::max(RequiredDistance(tiles), offered), maxDistance);
  if (distance <= 0.0f) distance = maxDistance;
  // A whole distance may still leave a rounding hair of overlap: one unit more settles it.
  if (distance < maxDistance && !Holds(tiles, distance) && Holds(tiles, distance + 1.0f)) {
    distance += 1.0f;
  }
  out.distancePerSecond = distance;
  out.raised = distance > offered;

  if (!Holds(tiles, distance)) {
    const bool lastFlag = !tiles.empty() && tiles.back().isLastNote;
    std::vector<NoteData> kept;
    kept.reserve(tiles.size());
    for (const NoteData& row : tiles) {
      const std::size_t n = kept.size();
      if ((n >= 1 && !Clears(kept[n - 1], row, false, distance)) ||
          (n >= 2 && !Clears(kept[n - 2], row, true, distance))) {
        ++out.thinned;
        continue;
      }
      kept.push_back(row);
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
      kept[i].noteOrder = static_cast<int>(i);
      kept[i].isLastNote = false;
      kept[i].noteEvent = -1;
    }
    if (!kept.empty()) kept.back().isLastNote = lastFlag;
    SongSegments::SetSegmentMarkers(kept, std::max(1, segmentCount));
    host::Log::Warning("Level placement: " + std::to_string(out.thinned) + " of " +
                       std::to_string(tiles.size()) + " rows left out, closer than " +
                       std::to_string(kShortTileHeight / distance) + " s at " +
                       std::to_string(static_cast<int>(distance)) + " units per second");
    tiles = std::move(kept);
  }
  if (out.raised) {
    host::Log::Info("Level placement: " + std::to_string(static_cast<int>(offered)) + " -> " +
                    std::to_string(static_cast<int>(distance)) + " units per second");
  }
  return out;
}
