// The run controller: state machine, endless tile stream with its column rules, score, awards,
// bonus rewards and the continue rule.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gameplay/PlainTween.hpp"
#include "gameplay/Types.hpp"
#include "host/core/Component.hpp"
#include "host/core/Math.hpp"
#include "song/Types.hpp"

class BoardLabel;
class InGameUIController;
class InfoTile;
class NoteBonus;
class RecordView;

class ChordiaGamePlay : public host::Component {
 public:
  static inline const std::string TRIGGER_NORMAL = "Reset";
  static inline const std::string TRIGGER_FIRST_STAR = "FirstStar";
  static inline const std::string TRIGGER_SECOND_CROWN = "SecondCrown";
  static inline const std::string TRIGGER_FIRST_CROWN = "FirstCrown";
  static constexpr int TILE_COLUMN = 4;

  host::GameObject* tilesContainer = nullptr;
  BoardLabel* endlessLabel = nullptr;
  RecordView* recordviewStars = nullptr;
  RecordView* recordviewCrowns = nullptr;
  InfoTile* infoTile = nullptr;
  BoardLabel* lbScoreDisplay = nullptr;
  // Background: the scene gives a reaction to each trigger and particle state.
  std::function<void(const std::string& trigger)> bgAnimator;
  // An award effect shown or hidden, started or stopped, and how many particles it may hold
  // (-1 keeps the number).
  std::function<void(const char* effect, bool shown, bool playing, int maxParticles)> particles;

  int numTileGenerated = 0;
  GameState currentState = GameState::Invalid;
  int numContinue = 0;
  int diamondDropped = 0;
  bool isListenThisSong = false;
  std::vector<std::function<void()>> OnGameOver;  // listeners
  static inline ChordiaGamePlay* m_Instance = nullptr;
  bool isInit = false;
  host::Vec3 dafaultspawnPos{0.0f, -1140.0f, 0.0f};
  int lastGeneratedTileColumn = 0;
  int last2GeneratedTileColumn = 0;
  int lastDualTileIndex = -1;

  GameState CurrentGameStage() const { return currentState; }

  void PrepareNewGame();
  void ResetGame();
  void GenerateNextTile2();
  // Listening mode: the board plays the run itself.
  void ListenThisSong() { isListenThisSong = true; }
  // Applies what the board's frame reported: the run ends on a missed tile, pauses at a loop's
  // end and places a new row for each one recycled.
  void ApplyBoardFrame(const BoardFrameReport& report);
  void OnStartGame();
  void SetAutoPlayUI();
  void IncreaseAndShowScore(int mode, int score);
  void EffectStar();
  void ShowRecordProgress(int stars);
  void ProcessBonusTile(NoteBonus* tile);
  void ChangeStatusToGameOver();
  void ProcessGameOverEvent();
  // The loop pause between two loops of the level: only a running board pauses, and only this
  // pause is lifted again (a game over or another pause in between is left alone).
  bool PauseForLoop();
  void EndLoopPause();
  void PauseGame() { currentState = GameState::Paused; }
  void StartGame() { currentState = GameState::Playing; }
  void TutorialGame() { currentState = GameState::Tutorial; }
  bool CanContinue();
  int GetPriceForContinuePlaying() const;
  void ContinueGame(bool afterPausing);
  void GMSetGameSpeed(float newSpeed);
  void GMSetAutoPlay(bool shouldAutoPlay);
  static void GMPauseGame();
  static void GMContinueGame();

  // The column rule, apart from the board: the column for entry n of this type after a tile of
  // type `previous` (updates the column history).
  int NextColumn(int n, NoteDataType current, bool hasPrevious, NoteDataType previous);

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  ~ChordiaGamePlay() override;

  // Seconds of the count-in before a run held by a pause goes on.
  static constexpr int kCountInSeconds = 3;
  // Shows the count-in ("3", "2", "1"); may be null.
  BoardLabel* countInLabel = nullptr;
  // The run is held: the window is away, or the count-in after it is still running.
  bool IsHeldForPause() const { return resumeState_ != GameState::Invalid; }
  // The pause menu holds the run as the window going away does; letting go counts in.
  void SetPausedByMenu(bool paused) { SetAway(kPauseMenu, paused); }
  bool IsPausedByMenu() const { return (away_ & kPauseMenu) != 0u; }
  // Drops every hold at once, without the count-in (the run is being left or started again).
  void ReleaseHold();

 private:
  enum AwayReason : unsigned { kMinimised = 1u, kUnfocused = 2u, kPauseMenu = 4u };
  void SetAway(unsigned reason, bool away);
  host::Routine CountIn();
  unsigned away_ = 0;
  GameState resumeState_ = GameState::Invalid;  // the state a held run goes back to
  host::RoutineId countIn_ = 0;
  int RandomColumn() const;
  int BestScoreOfCurrentSong() const;
  host::Routine C_RoutineContinueGame();
  // The pause between loops: a moment after the loop's end, then 2.5 s.
  host::Routine LoopPauseRoutine();
  // The board this run drives (set when the component starts).
  InGameUIController* board_ = nullptr;
  InGameUIController& Board();
  GameState beforeLoopPause_ = GameState::Invalid;
  bool inLoopPause_ = false;
  // Timed steps of the award show and the score pulse, run from Update so an award or a press
  // starts nothing on the heap.
  float awardRowsHideIn_ = -1.0f;
  float endlessHideIn_ = -1.0f;
  PlainTween scorePulse_;
  // Diamonds of bonus tiles pressed in this run, granted (and saved) when the run ends.
  int pendingDiamonds_ = 0;
  void GrantPendingRewards();
};
