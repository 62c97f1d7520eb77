// The result of a developer run, and its one-line JSON form.
#pragma once

#include <cstdint>
#include <string>

#include "gameplay/BoardSyncMeter.hpp"

struct RunResult {
  std::string song;
  int score = 0;
  int stars = 0;
  int crowns = 0;
  int perfect = 0;
  int good = 0;
  int bad = 0;
  int tilesPressed = 0;
  int loops = 0;                   // whole loops of the level completed
  int levelTiles = 0;              // rows of the level
  float distancePerSecond = 0.0f;  // board units per second the level was placed at
  std::string state;               // the run's state at the end
  std::string ended;               // "time", "frames", "missed" or "wrong press"
  double seconds = 0.0;            // clock seconds the run took
  int bestBefore = 0;              // the player's best score for the song when the run began
  int diamonds = 0;                // the player's diamonds and lives after the run
  int lives = 0;
  bool saved = true;  // the player's record reached the disk after the run
  BoardSyncMeter::Summary sync;
  bool seeded = false;
  std::uint32_t seed = 0;
};

// One line of JSON, keys in a fixed order; ms figures rounded to 0.01 ms.
std::string RunResultJson(const RunResult& result);
