// Enumerations of a run: game modes, the run state machine, bonus kinds, press ratings.
#pragma once

enum class GameMode : int {
  NORMAL = 0,
  CHALLENGE_BEGINNER = 1,
  CHALLENGE_SKILLED = 2,
  CHALLENGE_MASTER = 3,
  TUTORIAL = 4,
};

// Mode asked for by the menus; each maps to the GameMode of the same number.
enum class BtnFunc : int {
  Normal = 0,
  Challenge_begginer = 1,
  Challenge_skilled = 2,
  Challenge_master = 3,
  Tutorial = 4,
};

enum class GameState : int {
  Invalid = 0,
  Initialized = 1,
  Playing = 2,
  Paused = 3,
  GameOver = 4,
  Continue = 5,
  AutoPlay = 6,
  Tutorial = 7,
};

enum class BonusType : int { Diamond = 0, Life = 1 };

// Press ratings; 0 is only the long-tile completion bonus.
namespace PressRating {
constexpr int Bonus = 0;
constexpr int Bad = 1;
constexpr int Good = 2;
constexpr int Perfect = 3;
}  // namespace PressRating

const char* ToString(GameState state);
