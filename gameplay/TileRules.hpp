// Every rule of a press, a miss and a recycle as plain functions of numbers, with the numbers
// named: the board and the tiles only gather positions and hand them in here.
#pragma once

#include <cstddef>

// Board geometry and tile sizes, board units.
namespace TileRules {
constexpr int kColumnWidth = 272;              // one column; tiles' x is column x 272
constexpr int kShortTileHeight = 480;          // a short tile; also how far a short tile may pass
constexpr float kLongTileAcceptPass = 700.0f;  // a long tile is missed once its lower 700 pass
constexpr float kSelfPlayPressBelow = 300.0f;  // auto-play presses when the bottom is this close
constexpr float kRecycleAbove = 400.0f;        // a pressed tile goes back this far past its top
constexpr float kStartRowHeight = 480.0f;      // presses in the start row are never wrong
constexpr int kWrongPressRows = 6;             // rows the wrong-press test looks at
constexpr float kShortColliderBase = 480.0f + 200.0f;
constexpr float kLongColliderBase = 700.0f;
constexpr float kLongColliderPad = 100.0f;
constexpr float kColliderGrowthPerSpeed = 240.0f;  // per unit of speed factor above 1
constexpr float kMaxColliderExtra = 240.0f;        // MAX_COLLIDER_ADDITIONAL_SIZE
constexpr float kShortColliderOffsetY = 240.0f;
constexpr float kLongColliderOffsetDrop = 100.0f;
constexpr float kFillReachAboveFinger = 190.0f;  // a hold starts filled up to here
constexpr float kFillAtLeast = 380.0f;
constexpr float kBonusUnits = 480.0f;  // a long tile pays one bonus step per 480 units
constexpr float kScoreSeconds = 0.3f;  // `score` of a long tile: one per 0.3 s
constexpr float kDieMarkerDivisor = 1.01f;

// The rating's distances (game configuration DISTANCE_WITH_NOTE, DISTANCE_PERFECT,
// DISTANCE_GOOD) and points (SCORE_PERFECT, SCORE_GOOD, SCORE_BAD).
struct RatingWindows {
  float withNote = 320.0f;
  float perfect = 60.0f;
  float good = 200.0f;
};
struct RatingPoints {
  int perfect = 3;
  int good = 2;
  int bad = 1;
};

// 3 perfect, 2 good, 1 bad: how far the tile's centre is from the perfect line, capped at bad
// when the finger itself was `withNote` or more from the line.
int Rating(float perfectLineY, float fingerY, float tileCentreY, const RatingWindows& windows);
// How far up (board units) the line a press is rated against sits from the perfect line: the
// board moves `unitsPerSecond` up, the press came `leadSeconds` after the board's moment, and
// the player's presses land `offsetSeconds` late.
float PressLineShift(float leadSeconds, float offsetSeconds, float unitsPerSecond);
// Points of a press by its rating; rating 0 (and any other value) is a long-tile bonus worth
// `bonus` points.
int Points(int rating, int bonus, const RatingPoints& points);

// The board height the screen's bottom edge must pass for an unpressed tile to be missed (or,
// when the board plays itself, pressed).
float TopHeightForPass(float tileY, float acceptPass, bool selfPlaying);
// True once the bottom edge is past that height.
bool IsPassed(float bottomY, float tileY, float acceptPass, bool selfPlaying);
// Above this the screen's bottom edge has left a pressed tile behind: it is recycled.
float TopHeightForReset(float tileY, int height);
bool IsLeftBehind(float bottomY, float tileY, int height);

// One of the lowest rows on the board, for the wrong-press test.
struct Row {
  float x = 0.0f;  // left edge
  float y = 0.0f;  // bottom
  int height = kShortTileHeight;
  bool clickable = true;
};
// A press at (x, y) that hit no tile: a wrong press when it lands in the empty part of a row
// whose tile is still to be pressed. Rows bottom first; only the first kWrongPressRows count.
bool IsWrongPress(float x, float y, float startTileY, const Row* rows, std::size_t count);

// Length of a long tile, and its `score` (duration / 0.3 in single precision, at least 1).
int LongTileHeight(float duration, float distancePerSecond);
int LongTileScore(float duration);
// Bonus of a completed hold: height / 480 rounded (halves to even), less one, at least 1.
int LongTileBonus(int heightUnits);
// Where the fill of a long tile starts, from its bottom, for a finger at board height fingerY.
float FillStart(float fingerY, float tileY);

// Touch areas by speed factor: short tiles 680 growing to 920, long tiles 700 + pad + growth.
float ShortTileColliderHeight(float speedFactor);
float LongTileColliderHeight(float speedFactor);

// Vertical scale of the red marker of a wrong press in a row of this height.
float NoteDieScale(int height);
}  // namespace TileRules

// The tile classes and older callers use these by their plain names.
using TileRules::LongTileBonus;
using TileRules::LongTileColliderHeight;
using TileRules::LongTileScore;
using TileRules::NoteDieScale;
using TileRules::ShortTileColliderHeight;
