// The placement rule of a level: how many board units a second of song must span so that no
// row of tiles reaches into the next, and the thinning of rows that even the readable maximum
// cannot keep apart.
#pragma once

#include <vector>

#include "song/Types.hpp"

class TilePlacement {
 public:
  // A short tile's height in board units (the board's own tile size).
  static constexpr float kShortTileHeight = 480.0f;
  // Above this a board scrolls too fast to read: a screen crosses in about half a second, and
  // rows that may share a column stay 0.133 s apart.
  static constexpr float kMaxReadableDistance = 3600.0f;

  struct Outcome {
    float distancePerSecond = 0.0f;  // what the level is placed at
    bool raised = false;             // above the distance it was offered
    int thinned = 0;                 // rows left out
  };

  // The board picks each row's column away from the one or two rows before it, but a paired
  // row's partner takes its main column's couple, which may be a neighbour row's column. So a
  // tile is safe from its own column's next tile when: a long row ends before the next row
  // starts, every row starts after the one before it, and a short row's top is below the start
  // of the row two after it, or of the next row when either of the two is paired.
  // True when `later` (the row after `row`, or two after when `twoBehind`) keeps clear of it.
  static bool Clears(const NoteData& row, const NoteData& later, bool twoBehind,
                     float distancePerSecond);
  // True when the whole level keeps clear at this distance.
  static bool Holds(const std::vector<NoteData>& tiles, float distancePerSecond);
  // The least whole distance per second at which every short row clears the rows it must (0
  // for a level that needs none); rows that no distance separates are left to Place.
  static float RequiredDistance(const std::vector<NoteData>& tiles);

  // Keeps the level as it is when `offered` already holds the rule. Otherwise raises the
  // distance to what the closest rows need, at most `maxDistance`, and leaves out each row that
  // still starts inside a kept row before it (the generator's own drop), logging them; the
  // list's order, last-tile flag and segment markers are renewed then.
  static Outcome Place(std::vector<NoteData>& tiles, float offered, int segmentCount,
                       float maxDistance = kMaxReadableDistance);
};
