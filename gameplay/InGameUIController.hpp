// The game screen's board: pools, placement, camera movement, miss and recycle scans, game-over
// sequences, sound forwarding and touch routing.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "audio/InGameSoundOperations.hpp"
#include "gameplay/FixedMap.hpp"
#include "gameplay/NoteBonus.hpp"
#include "gameplay/NoteMulti.hpp"
#include "gameplay/NoteSimple.hpp"
#include "gameplay/NoteStart.hpp"
#include "gameplay/RingQueue.hpp"
#include "gameplay/TouchCover.hpp"
#include "host/core/Singleton.hpp"
#include "host/physics/Camera.hpp"

class ChordiaGamePlay;
class LineCenterGamePlay;
class NoteDie;
class NoteTouchEffectManagement;
class PerfectControl;
class TileFactory;
class TutorialScreenShot;

class InGameUIController : public host::MonoSingleton<InGameUIController> {
 public:
  InGameUIController();
  ~InGameUIController() override;

  // Scene parts (the board scene builds them, see GameBoard).
  host::Camera* noteCamera = nullptr;
  host::Camera* bgCamera = nullptr;
  host::GameObject* touchEffect = nullptr;
  host::GameObject* poolRoot = nullptr;
  host::GameObject* lineRoot = nullptr;
  bool gameStarted = false;
  host::GameObject* perfectRoot = nullptr;
  host::GameObject* perfectImage = nullptr;
  PerfectControl* perfectControl = nullptr;
  TutorialScreenShot* objTutorial = nullptr;
  int isTutorial = 0;
  bool canPessbtnStarIntutorial = false;
  bool PLayAgainTutorial = false;
  int maxCacheDefault = 6;
  // Resting tiles, first in first out.
  RingQueue<NoteMulti*> poolNoteMulti{32};
  RingQueue<NoteSimple*> poolNoteSimple{32};
  ChordiaGamePlay* gameplay = nullptr;
  host::GameObject* screenTouchPos = nullptr;
  host::GameObject* bottomRightLocation = nullptr;
  host::Vec3 cacheDeltaMove{};
  bool canTouch = false;
  std::vector<NoteSimple*> listNoteActive;
  std::vector<NoteBonus*> listBonusTiles;
  std::unique_ptr<NoteTouchEffectManagement> noteTouchEffect;
  // The song's side of the board: holds `audio1` (the sound controller) and the
  // `shouldRepositionAudio` flag.
  InGameSoundOperations sound;
  float overlapValue = 0.2f;
  float distanceCoff = 0.0f;
  // Finger tables of a fixed size, so touches never allocate in play.
  static constexpr std::size_t kMaxFingers = 16;
  FixedMap<int, TouchCover, kMaxFingers> dicTouchCover;
  FixedMap<int, NoteMulti*, kMaxFingers> dicTouch;
  NoteStart* startObj = nullptr;
  int fixStartHeight = 1140;
  float screenRatioDefault = 0.5625f;
  float screenRatioCurrent = 0.5625f;
  LineCenterGamePlay* line = nullptr;
  host::Vec3 oldPos{};
  host::Vec3 newPos{};
  int currenTileTutorial = 0;
  NoteSimple* noteTutorial = nullptr;
  // Builds tiles and markers (the "templates").
  TileFactory* factory = nullptr;
  // The templates have been chosen (the first tile made from them chooses them).
  bool templatesChosen = false;
  // What the tiles read when they are placed and pressed; refreshed before each placement.
  TileContext tileContext;
  // How the last run ended.
  enum class GameOverCause { None, Missed, WrongPress };
  GameOverCause lastGameOver = GameOverCause::None;
  // The level's last tile has left: the loop pause is about to stop the board, or stops it.
  bool loopPauseAhead = false;
  // Where the board is: game time at the perfect line, from the lowest tile still to press.
  bool ReadBoardClock(BoardClock& clock);

  static constexpr float designRatio = 0.5625f;
  static inline float scale = 1.0f;
  static constexpr int tileWidth = TileRules::kColumnWidth;
  // Physics layers of the board.
  static constexpr int kTileLayer = 11;
  static constexpr int kBackgroundLayer = 12;

  void Setup(ChordiaGamePlay* stream);
  void SetupInGameData();
  void ResetForNewGame();
  // Every tile on the board back to its pool: a run left half-way leaves none pointing into a
  // level that the next song's level replaces.
  void RecycleTiles();
  // One frame of the moving board; the run applies the report.
  BoardFrameReport ProcessUpdate();
  // The missed tile's game-over show, once the run has ended.
  void StartGameOverByMissing(NoteSimple* tile);
  // The run's loop pause is over (or was refused): another may be asked.
  void LoopPauseOver() { loopPauseAhead = false; }
  // Presses are no longer taken (the run is over).
  void StopTouches() { canTouch = false; }
  void CreateNewNote(NoteData& data, host::Vec3 spawnPos, int coffLoop, int tileIndex, int column);
  NoteSimple* PopSimple(const std::string& name);
  NoteMulti* PopMulti(const std::string& name);
  void PushToPool(NoteSimple* objNote);
  NoteBonus* CreateBonusTile(BonusType type);
  NoteSimple* GetLastNoteGenerate();

  // Sound.
  void PlaySound(NoteData& noteData, float fromTime, float timeKeepSong, float speed);
  void PlaySoundStart();
  void ForceStopSound();

  void IncreasePressSuccess(NoteData& noteData);

  // Presses a tile and applies what the press answers: the run's progression and the song for
  // a sounding tile, the rating shown when auto-play picked it, the points, the finger bound
  // to a long tile, the start of the run, a bonus reward.
  PressResult ApplyPress(NoteSimple* tile, TouchCover* touch, int mode);
  // Adds the bonus a completed hold pays.
  void ApplyHoldBonus(int bonus);
  // Every frame: long tiles that play themselves fill with the board's movement.
  void UpdateAutoFill();
  // The pools' templates are element 0 of the template arrays, and the centre line gets look 0.
  void AbTestGameplay();

  // Board positions (board units) of the screen's bottom-right corner, the perfect line, a finger.
  host::Vec3 GetBottomPosition();
  host::Vec3 GetPerfectLocation();
  host::Vec3 GetRootPositionHit(const TouchCover& touch);
  void ScaleGame();
  static float GetScaleByScreen();
  int GetCountNoteActive() const { return static_cast<int>(listNoteActive.size()); }

  // Game over.
  void GameOverByPressWrong(const TouchCover& touch);
  void GenerateNoteDie(const TouchCover& touch);
  // The red marker over a missed tile (its lane and rows); nullptr without a board.
  NoteDie* MarkMissed(NoteSimple& tile);
  // Takes the marker away (the run continues, or its tiles go).
  void ClearMissedMarker();
  host::Routine RoutineGameOverByMissing(NoteSimple* noteDie);
  host::Routine RoutineGameOverByPressWrong(TouchCover touch);
  host::Routine EffectDieByMissing(NoteSimple* noteDie);

  // Touch routing.
  void OnProcessInputControl();
  void ProcessControlTouch(TouchCover* touch);
  void OnHoldTouch(TouchCover* touch);
  void ResetTouch(TouchCover* touch);
  void CacheTouchForNote(TouchCover* touch, NoteMulti* multi);
  void ClearCacheTouchForNote(TouchCover* touch, NoteMulti* multi);
  bool CanTouchNote(const NoteSimple* note) const;
  // The tile a touch over `nearest` means: a clickable tile under the touch area (a..b) rather
  // than a finished one that still covers the lane.
  host::BoxCollider2D* TouchableUnder(host::BoxCollider2D* nearest, host::Vec2 a, host::Vec2 b);
  NoteSimple* GetLastNoteCanTouch() const;
  bool CheckGameOver(const TouchCover& touch);
  host::Vec2 DiagonPointYWithSpeedNote(host::Vec2 vec) const;

  // Game modes, the tutorial and listening mode.
  // The run's mode from the one the menus asked for (1-4, anything else normal), then Normal is
  // asked for again. Once per activation of the board: a second call before the board is hidden
  // keeps the mode chosen.
  void ChooseGameMode();
  // Prepares a tutorial run (or none): counters, flags, the prompt overlay.
  void SetTutorial();
  // The player accepted the prompt: the start tile may be pressed, a real run follows.
  void PlayForTutorial();
  // The tutorial's step of each moving frame: guided stops, the song's fade, auto-presses.
  void PauseForTutorial();
  // The guided tiles at which the board stops: 0, 4 and every one after 7.
  static bool CheckPauseForTutorial(int n);
  void SetCurrenTileTutorial();
  // The guided tile was tapped: spotlight off, song and board go on.
  void ResumeForTutorial();
  // After 0.6 s the song plays from its start, unless the board already started it in step.
  host::Routine C_PlayMusicForTutorialPhase2();
  // Ends the tutorial after its last stop: a real run on the same song, or the song list.
  host::Routine WaitResetGameForTutorial();
  // Listening mode: the song plays itself, nothing is scored and no miss ends the run.
  void PlayAutoGame();

  // Extra touches for this frame (keyboard lanes, test players), routed like the platform's.
  // `time`: when it happened, on the clock's real seconds (negative: the frame's start).
  void QueueSyntheticTouch(int fingerId, host::TouchPhase phase, host::Vec2 screenPosition,
                           double time = -1.0);
  // The player's audio/visual offset in seconds (positive: their presses land late), set from
  // the calibration when the board is built; presses are rated and the line drawn that much
  // later on the board.
  float pressOffset = 0.0f;
  // How far up (board units) the line a press is rated against sits from the perfect line: the
  // board's move between where it stands and the press's own time, less the offset.
  float PressLineShift(double pressTime) const;
  // The perfect line as drawn (moved by the offset), board units.
  host::Vec3 GetDrawnPerfectLocation();
  // Asked for their touches at the start of every touch pass, before the platform's are read.
  std::vector<std::function<void()>> inputSources;
  // Frame number of the last touch pass (test players use it to know whether the board still
  // moves before it reads their input).
  long LastInputFrame() const { return inputFrame_; }
  // Screen pixels of a board point (board units).
  host::Vec2 BoardToScreen(host::Vec3 board) const;

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Synthetic {
    int fingerId;
    host::TouchPhase phase;
    host::Vec2 position;
    double time;
  };
  void RefreshScreenRatio();
  void PlaceDrawnLine();
  void RefreshTileContext();
  bool SelfPlaying() const;
  void AdoptTile(NoteSimple* tile);
  void EnsureTouchEffectManager();
  void HandleFrameTouch(int fingerId, host::TouchPhase phase, host::Vec2 position, double time);
  // A tap in the tutorial's stop: presses the watched tile and goes on; false when it did not.
  bool TutorialTap(NoteSimple* tile, TileKind kind, TouchCover* touch);
  // The tutorial's auto-press of a tile the player let reach the line.
  void TutorialAutoPress(NoteSimple* tile);
  // The lane (0..3) a tile stands in.
  static int LaneOf(const NoteSimple& tile);
  // World position the spotlight centres on for a tile.
  host::Vec3 TutorialFocusOf(const NoteSimple& tile) const;
  // World position of an empty place in the tile's row, beside it, for the closing stop.
  host::Vec3 TutorialEmptyFocusOf(const NoteSimple& tile) const;
  bool modeChosen_ = false;  // ChooseGameMode ran in this activation
  bool songPausedForTutorial_ = false;
  bool silentRating_ = false;  // a press the tutorial makes itself shows no rating
  TouchCover tutorialFinger_{0};
  host::RoutineId tutorialEnd_ = 0;
  void PressTileUnderTouch(NoteSimple* tile, TouchCover* touch, bool tutorialCount);
  host::Vec3 BoardPositionOfWorld(host::Vec3 world);
  std::vector<Synthetic> synthetic_;
  std::vector<Synthetic> syntheticWork_;
  std::vector<NoteSimple*> collected_;
  std::vector<host::BoxCollider2D*> touchHits_;  // reused: no allocation per touch
  host::TweenHandle cameraTween_;
  host::RoutineId gameOverRoutine_ = 0;
  long inputFrame_ = -1;
  host::GameObject* missedMarker_ = nullptr;
};
