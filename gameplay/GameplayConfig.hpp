// What the board reads from outside the run: the game configuration, the current song's pace,
// and the auto-play switch.
#pragma once

#include <memory>
#include <vector>

#include "startup/ConfigSongDataItem.hpp"
#include "startup/GameConfigModel.hpp"

const GameConfigModel& GameplayConfig();

// Distances of the current song, board units.
struct SongPace {
  float beginDistanceBySecond = 480.0f;
  float addExtraDistance = 0.0f;
};
// From the current song; a song without a usable distance per second keeps 480 (one short tile
// per second) so tiles never pile up at one height.
SongPace CurrentSongPace();
// The current song (may be null when no catalogue is loaded).
std::shared_ptr<ConfigSongDataItem> CurrentSong();
// Number of song segments of the current song (at least 1).
int CurrentSongSegmentCount();

// Debug auto-play (`isPlayAuto` of GameConsts).
bool IsAutoPlay();
