// Enumerations of a run: game modes, the run state machine, bonus kinds, press ratings.
#pragma once

namespace host {
class GameObject;
}

class NoteSimple;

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

// What a tile is, for the board's touch routing (the object names are for people).
enum class TileKind : int { Short = 0, Long = 1, Start = 2, Bonus = 3 };

// What a press did to a tile, for the board to apply: a tile changes only itself and answers
// with this; the board then advances the run, plays the song and adds the points.
struct PressResult {
  bool taken = false;         // the tile was clickable and is now pressed
  bool sounding = false;      // not a silent partner: the run advances and the song plays on
  int rating = 0;             // the rating to score (auto-play's pick replaces the given one)
  bool ratingPicked = false;  // auto-play picked the rating: the board shows it
  bool startsRun = false;     // the start tile: the run starts (or resumes)
  bool startsSong = false;    // ...and, on its first press, the song
  bool bonus = false;         // a bonus tile: its reward is granted
};

// What the board's frame tells the run, for the run to apply: the board changes only itself.
struct BoardFrameReport {
  NoteSimple* missedTile = nullptr;  // the tile passed unpressed: the run is over
  int loopsEnded = 0;                // the level's last segment left the screen: the loop pause
  int rowsRecycled = 0;              // rows back in the pool: the run places as many new ones
};

// What the board hands its tiles when it places and presses them. Owned by the board; tiles
// read it and never reach back.
struct TileContext {
  host::GameObject* lineRoot = nullptr;  // parent of placed tiles
  int fixStartHeight = 1140;
  float beginDistanceBySecond = 480.0f;  // of the current song
  float addExtraDistance = 0.0f;
  float speedFactor = 1.0f;  // segment factor x speed when the tile is placed
  float screenScale = 1.0f;  // `scale`: board units to camera units
  bool autoPlay = false;     // debug auto-play (`isPlayAuto`)
  bool listening = false;    // listening mode of the run
  bool SelfPlaying() const { return autoPlay || listening; }
};

const char* ToString(GameState state);

// What a key or a game controller button can be bound to: the four lanes, left to right, and
// the pause.
enum class BoundAction : int { Lane1 = 0, Lane2 = 1, Lane3 = 2, Lane4 = 3, Pause = 4, Count = 5 };
