// The user-level rules: experience from a run, level-ups against the level table and the
// diamonds each new level pays.
#pragma once

#include <cstdint>
#include <vector>

class PlayerDataModel;
class RunOutcome;

class UserLevel {
 public:
  // Experience of a run: its score divided by the setting (taken as at least 1).
  static std::int32_t ExpFromScore(std::int32_t score, std::int32_t valueExpPerScore);
  // Diamonds that reaching `level` pays; 0 for a level the table lacks.
  static std::int32_t RewardRuby(std::int32_t level);
  // Experience needed to go from `level` to the next; 0 for the top or a missing level.
  static std::int32_t NeedForLevel(std::int32_t level);
  // Adds experience to the player record, then pays each level reached its diamonds, once
  // and in order. The levels reached (the level-up pop-up shows one per level).
  static std::vector<std::int32_t> AddExperience(std::int32_t exp);
  // A run's score as experience with the game settings' valueExpPerScore; as AddExperience.
  static std::vector<std::int32_t> SyncUserLevel(std::int32_t scoreExp);
  // Takes a run's outcome's level standing into the player record and pays each level reached
  // its diamonds, once and in order. The levels reached.
  static std::vector<std::int32_t> Apply(const RunOutcome& outcome);
  // How full the level bar is, 0 to 1: the share of the level's experience already gained.
  static float BarFill(const PlayerDataModel& record);
};
