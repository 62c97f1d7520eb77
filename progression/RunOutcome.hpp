// What a finished run earns, worked out by one rule from the run's tally, the record before it
// and the configuration: the song's new best, stars, crowns, experience, levels and quest reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/LevelStanding.hpp"
#include "player/PlayerSongModel.hpp"
#include "progression/Types.hpp"

class ConfigUserLevel;

// What the run did, as the board and counters left it.
struct RunTally {
  std::int32_t score = 0;
  std::int32_t star = 0;  // the run's star count: up to 3 stars, then up to 3 crowns on top
  std::int32_t perfect = 0;
  bool challenge = false;   // a challenge run keeps no song best and earns no stars
  bool headphones = false;  // heard through headphones (or with the sound on, on a desktop)
};

// The player's standing before the run.
struct RunRecordBefore {
  PlayerSongModel song;  // the best the run is measured against; id -1 when never finished
  std::int32_t level = 1;
  std::int32_t expNextLevel = 0;
};

// The settings the rule reads.
struct RunOutcomeConfig {
  std::int32_t valueExpPerScore = 1;
  const ConfigUserLevel* levels = nullptr;  // the user-level table; none: no level moves
};

struct QuestReport {
  DAILYQUEST_PARAM param = DAILYQUEST_PARAM::SCORE;
  std::int32_t value = 0;
  bool operator==(const QuestReport&) const = default;
};

class RunOutcome {
 public:
  std::int32_t stars = 0;   // stored star count (the tally's)
  std::int32_t crowns = 0;  // stars beyond 3
  PlayerSongModel best;     // the song's best after the run (the one before when unchanged)
  bool bestChanged = false;
  std::int32_t experience = 0;
  LevelStanding level;     // the standing after the run's experience, with the levels reached
  std::string levelError;  // why the level could not move (the standing is then the one before)
  std::vector<QuestReport> quests;  // in the order they are reported

  // The stars to light on a three-star row: the stars, at most 3.
  std::int32_t StarsShown() const { return stars < 3 ? stars : 3; }

  static RunOutcome Of(const RunTally& tally, std::int32_t songId, const RunRecordBefore& before,
                       const RunOutcomeConfig& config);
  // The configuration as start-up loaded it.
  static RunOutcomeConfig ConfigNow();
};
