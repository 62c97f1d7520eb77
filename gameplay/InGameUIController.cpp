// The board: pools, placement, camera, miss and recycle scans, game over, sound, touches.
#include "gameplay/InGameUIController.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "audio/AudioEffectManager.hpp"
#include "audio/TessaroNativeAudio.hpp"
#include "audio/TessaroSoundControl.hpp"
#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/DepthMaskController.hpp"
#include "gameplay/GameRandom.hpp"
#include "gameplay/GameplayConfig.hpp"
#include "gameplay/KeyBindings.hpp"
#include "gameplay/KeyboardLanes.hpp"
#include "gameplay/LineCenterGamePlay.hpp"
#include "gameplay/NoteDie.hpp"
#include "gameplay/NoteTouchEffect.hpp"
#include "gameplay/NoteTouchEffectManagement.hpp"
#include "gameplay/PerfectControl.hpp"
#include "gameplay/PlayOffset.hpp"
#include "gameplay/RunState.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "gameplay/TileFactory.hpp"
#include "gameplay/TutorialScreenShot.hpp"
#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "host/core/Settings.hpp"
#include "host/input/Input.hpp"
#include "host/physics/Physics2D.hpp"
#include "host/physics/Screen.hpp"
#include "menus/Scenes.hpp"
#include "online/GlobalService.hpp"
#include "player/GameConsts.hpp"
#include "util/MessageBus.hpp"

namespace {

// Width over height, so a 1080 by 1920 screen gives 0.5625. A height of zero, which would divide
// by zero, falls back to that same 9:16 ratio.
float ScreenRatio() {
  const int h = host::Screen::height();
  return h > 0 ? static_cast<float>(host::Screen::width()) / static_cast<float>(h) : 0.5625f;
}

}  // namespace

InGameUIController::InGameUIController() {
  RunState::Ensure();
  listNoteActive.reserve(200);
  listBonusTiles.reserve(8);
  collected_.reserve(32);
  touchHits_.reserve(16);
  synthetic_.reserve(16);
  syntheticWork_.reserve(16);
}

InGameUIController::~InGameUIController() = default;

// The factor grows as the screen gets narrower than the design. With a designRatio of 0.5625, a
// 9:20 screen (0.45) gives 0.5625 / 0.45 = 1.25, and a wider screen gives less than 1.
float InGameUIController::GetScaleByScreen() {
  return designRatio / ScreenRatio();
}

// Writes the factor into tileContext as well as scale, because tiles read it through their context
// pointer and not from the controller. The two copies must change together, as they do in
// ScaleGame too.
void InGameUIController::RefreshScreenRatio() {
  screenRatioCurrent = ScreenRatio();
  scale = screenRatioDefault / screenRatioCurrent;
  tileContext.screenScale = scale;
}

// True when the board presses tiles itself, either in auto-play or while listening to a song.
// ProcessUpdate then treats a passed tile as one to press and not as a miss.
bool InGameUIController::SelfPlaying() const {
  return IsAutoPlay() || (gameplay != nullptr && gameplay->isListenThisSong);
}

// Every adopted tile points at this one tileContext, so a single refresh reaches them all at once.
// It is repeated before tiles are placed or pressed and at each frame, since speed, pace and play
// mode can change in between.
void InGameUIController::RefreshTileContext() {
  const SongPace pace = CurrentSongPace();
  tileContext.lineRoot = lineRoot;
  tileContext.fixStartHeight = fixStartHeight;
  tileContext.beginDistanceBySecond = pace.beginDistanceBySecond;
  tileContext.addExtraDistance = pace.addExtraDistance;
  tileContext.speedFactor = TessaroGameplayData::Instance().GetSpeedSoundTrack();
  tileContext.screenScale = scale;
  tileContext.autoPlay = IsAutoPlay();
  tileContext.listening = gameplay != nullptr && gameplay->isListenThisSong;
}

// The tile gets the address of a member, not a copy. The controller must therefore outlive its
// tiles, and must not move in memory while they exist.
void InGameUIController::AdoptTile(NoteSimple* tile) {
  if (tile != nullptr) tile->context = &tileContext;
}

// The flag goes up even when line is null, so Setup and the two Pop methods ask for the choice
// once and then leave it. They call this before the factory builds a tile, because the choice
// decides the templates.
void InGameUIController::AbTestGameplay() {
  templatesChosen = true;
  if (line != nullptr) line->ChooseAbTest(0);
}

// Can be called repeatedly: an existing manager is kept, and without a touchEffect nothing is
// made. Start, OnEnable and ResetForNewGame all call it because any of them may be the first to
// find touchEffect set. Long tiles hold a raw pointer to the manager, which this controller owns.
void InGameUIController::EnsureTouchEffectManager() {
  if (noteTouchEffect || touchEffect == nullptr) return;
  noteTouchEffect = std::make_unique<NoteTouchEffectManagement>(
      noteCamera, touchEffect->GetComponent<NoteTouchEffect>());
}

// Tiles made before the first frame already need the screen factor, so it is set on waking too.
void InGameUIController::Awake() {
  RefreshScreenRatio();
  // The sound side asks for the board's position through this callback, and a false result means
  // there is no usable reading. The lambda captures this, so it must not be called once the
  // controller is gone.
  sound.boardClock = [this](BoardClock& clock) { return ReadBoardClock(clock); };
}

bool InGameUIController::ReadBoardClock(BoardClock& clock) {
  // The board stops for the loop pause soon or now: a song started before it would run ahead.
  if (loopPauseAhead) return false;
  // Active tiles stand in spawn order, so the first one that passes the test is the next to be
  // played. Finished tiles are behind the music, silent ones only double a partner, and one
  // without data has no time to measure from.
  for (NoteSimple* tile : listNoteActive) {
    if (tile->GetFinish() || tile->isSilentNote || tile->data == nullptr) continue;
    // A tile's centre reaches the perfect line at its own game time; the board's distance from
    // there, at the level's distance per second, is the time still to go (or already gone).
    const float centre = tile->Y() + GameplayConfig().NOTE_CENTER;
    const float distance = CurrentSongPace().beginDistanceBySecond;
    // Example: a tile with timeAppear 10 s has its centre at 500, the line is at 300 and the level
    // runs 400 units per second. The result is 10 + (300 - 500) / 400 = 9.5, half a second before
    // the tile is due. Once the centre is below the line the term turns positive.
    clock.gameTime = tile->data->timeAppear + (GetPerfectLocation().y - centre) / distance;
    clock.tileIndex = tile->tileIndex;
    clock.speed = TessaroGameplayData::Instance().speed;
    // The pace the camera really moves at (it takes a segment's factor only at that segment's
    // first press): board units per second over the level's units per game second.
    clock.pace = TessaroGameplayData::Instance().cameraSpeed / (scale * distance);
    return true;
  }
  return false;
}

void InGameUIController::Start() {
  overlapValue = GameplayConfig().overlapValue;
  RefreshScreenRatio();
  EnsureTouchEffectManager();
}

// ChooseGameMode has to come before SetTutorial, which reads the mode that it applies.
void InGameUIController::OnEnable() {
  EnsureTouchEffectManager();
  ChooseGameMode();
  SetTutorial();
  GlobalService::Instance()->SetInGamePlay(true);
}

// Clearing modeChosen_ lets the next OnEnable apply a newly requested mode. HasInstance is asked
// first because the service may already be gone when the board is switched off.
void InGameUIController::OnDisable() {
  modeChosen_ = false;
  if (GlobalService::HasInstance()) GlobalService::Instance()->SetInGamePlay(false);
}

// ---- set-up

void InGameUIController::Setup(ChordiaGamePlay* stream) {
  gameplay = stream;
  distanceCoff = 0.0f;
  // Filled before any tile is adopted, so the pooled tiles find a usable line root, pace and scale
  // in their context from the start.
  RefreshTileContext();
  // Made as PopSimple and PopMulti make them, so the first one chooses the templates.
  for (int i = 0; i < maxCacheDefault; ++i) {
    if (factory == nullptr) break;
    if (!templatesChosen) AbTestGameplay();
    NoteSimple* simple = factory->MakeSimple("simple_" + std::to_string(i));
    // PushToPool later picks the pool, and the cast, from this flag alone. It must match the class
    // the factory built: false here, true for NoteMulti below.
    simple->isLongNote = false;
    AdoptTile(simple);
    simple->SetupInPool(poolRoot);
    simple->gameObject().SetActive(false);
    poolNoteSimple.push_back(simple);
    NoteMulti* multi = factory->MakeMulti("multi_" + std::to_string(i));
    multi->isLongNote = true;
    multi->touchKeepEffect = noteTouchEffect.get();
    AdoptTile(multi);
    multi->SetupInPool(poolRoot);
    multi->gameObject().SetActive(false);
    poolNoteMulti.push_back(multi);
  }
  if (startObj != nullptr) {
    AdoptTile(startObj);
    host::GameObject& start = startObj->gameObject();
    start.SetParent(lineRoot);
    start.localScale = host::Vec3::One();
    // The remainder picks one of the four columns for the start tile. A draw of 7 gives 7 % 4 = 3,
    // so the tile stands at three tile widths from the left edge of the line root.
    const int r = GameRandom::Range(0, 1 << 30);
    start.localPosition = {static_cast<float>((r % 4) * tileWidth), 0.0f, 0.0f};
    start.SetActive(true);
  }
}

// Everything that follows from the screen size, the player's offset and the configuration is set
// again here for each new run. ScaleGame goes first among the board's steps, and the work is
// bracketed by the sound side's Begin and End calls, which must stay paired.
void InGameUIController::SetupInGameData() {
  sound.BeginSetupInGameData();
  ScaleGame();
  TessaroGameplayData::Instance().ResetNewGame();
  pressOffset = PlayOffset::Seconds();
  const float k = GetScaleByScreen();
  const GameConfigModel& config = GameplayConfig();
  if (perfectRoot != nullptr) {
    perfectRoot->SetActive(true);
    if (config.PERPECT_MODE) {
      perfectRoot->localPosition.y = k * config.PERPECT_LOCATION;
      // The perfect root and its picture are placed in camera units, hence the factor k.
      // PlaceDrawnLine must follow the picture's placement because it subtracts the picture's y
      // from each part.
      if (perfectImage != nullptr) {
        perfectImage->localPosition.y = k * config.PERPECT_LOCATION_Y_SPRITE;
        perfectImage->SetActive(config.PERPECT_LINE);
        PlaceDrawnLine();
      }
    } else if (perfectImage != nullptr) {
      perfectImage->SetActive(false);
    }
  }
  sound.EndSetupInGameData();
}

// Pooled tiles are reused but bonus tiles are destroyed, since they have no pool. Both touch
// tables are emptied as well: dicTouch holds tile pointers, and a finger still down would
// otherwise go on filling a tile that is now in the pool or placed elsewhere.
void InGameUIController::RecycleTiles() {
  ClearMissedMarker();
  for (NoteSimple* tile : listNoteActive) PushToPool(tile);
  for (NoteBonus* bonus : listBonusTiles) host::CurrentWorld().Destroy(&bonus->gameObject());
  listNoteActive.clear();
  listBonusTiles.clear();
  dicTouchCover.Clear();
  dicTouch.Clear();
}

void InGameUIController::ResetForNewGame() {
  SetupInGameData();
  lastGameOver = GameOverCause::None;
  loopPauseAhead = false;
  distanceCoff = 0.0f;
  // A game-over camera move may still be running. It has to be killed before the camera is put
  // back, or it would pull the camera away from the origin again during the new run.
  cameraTween_.Kill();
  if (noteCamera != nullptr) noteCamera->gameObject().localPosition = {};
  if (startObj != nullptr) startObj->ResetForNewGame();
  RecycleTiles();
  EnsureTouchEffectManager();
  if (noteTouchEffect) noteTouchEffect->OnGameReset();
}

void InGameUIController::ScaleGame() {
  const float x = GetScaleByScreen();
  scale = x;
  tileContext.screenScale = x;
  // The camera's parent turns camera units into world units: one camera unit is 1/scale board
  // units, so the camera's speed in camera units keeps the board's speed in board units.
  if (factory != nullptr) factory->ApplyScreenScale(x);
  // An orthographic size is half the visible height, so half the width is size times ratio. With
  // size 1.25 on a 0.45 screen that is 0.5625, the same as size 1 on a 9:16 screen, and all four
  // columns stay in view. Wider screens leave the size alone.
  if (x > 1.0f) {
    if (noteCamera != nullptr) noteCamera->orthographicSize = x;
    if (bgCamera != nullptr) bgCamera->orthographicSize = x;
  }
}

// ---- pools

NoteSimple* InGameUIController::PopSimple(const std::string& name) {
  // A tile is built only when the pool has run dry, and it goes through the same steps as in Setup
  // before it is queued. Tiles leave at the front and return at the back, so the one that has
  // rested longest is used next. With an empty pool and no factory the result is null.
  if (poolNoteSimple.empty() && factory != nullptr) {
    if (!templatesChosen) AbTestGameplay();
    NoteSimple* tile = factory->MakeSimple(name);
    tile->isLongNote = false;
    AdoptTile(tile);
    tile->SetupInPool(poolRoot);
    poolNoteSimple.push_back(tile);
  }
  if (poolNoteSimple.empty()) return nullptr;
  NoteSimple* tile = poolNoteSimple.front();
  poolNoteSimple.pop_front();
  tile->gameObject().SetActive(true);
  return tile;
}

// Follows the same path as PopSimple, with the long flag set and the touch effect handed over
// before the tile is used. Callers must accept null here too, as the place step in CreateNewNote
// does.
NoteMulti* InGameUIController::PopMulti(const std::string& name) {
  if (poolNoteMulti.empty() && factory != nullptr) {
    if (!templatesChosen) AbTestGameplay();
    NoteMulti* tile = factory->MakeMulti(name);
    tile->isLongNote = true;
    AdoptTile(tile);
    tile->touchKeepEffect = noteTouchEffect.get();
    tile->SetupInPool(poolRoot);
    poolNoteMulti.push_back(tile);
  }
  if (poolNoteMulti.empty()) return nullptr;
  NoteMulti* tile = poolNoteMulti.front();
  poolNoteMulti.pop_front();
  tile->gameObject().SetActive(true);
  return tile;
}

// The tile is reset and hidden before it is queued, but it is not taken out of listNoteActive. The
// caller has to do that, or the same tile would be both on the board and ready to be handed out.
// The cast relies on isLongNote being true just for NoteMulti objects.
void InGameUIController::PushToPool(NoteSimple* objNote) {
  if (objNote == nullptr) return;
  objNote->Reset();
  objNote->gameObject().SetActive(false);
  if (objNote->isLongNote) {
    poolNoteMulti.push_back(static_cast<NoteMulti*>(objNote));
  } else {
    poolNoteSimple.push_back(objNote);
  }
}

// Bonus tiles are built on demand and not pooled. This method does not add the tile to
// listBonusTiles, and RecycleTiles destroys just the tiles in that list, so the caller has to
// register it.
NoteBonus* InGameUIController::CreateBonusTile(BonusType type) {
  if (factory == nullptr) return nullptr;
  NoteBonus* bonus = factory->MakeBonus("bonus", type);
  bonus->isLongNote = false;
  bonus->bonusType = type;
  AdoptTile(bonus);
  return bonus;
}

NoteSimple* InGameUIController::GetLastNoteGenerate() {
  if (listNoteActive.empty()) {
    host::Log::Warning("Could return last generated note, returning null");
    return nullptr;
  }
  return listNoteActive.back();
}

void InGameUIController::CreateNewNote(NoteData& data, host::Vec3 spawnPos, int coffLoop,
                                       int tileIndex, int column) {
  data.stringIndex = column;
  RefreshTileContext();
  // Places one tile and puts it at the end of listNoteActive. If the tile is already listed, the
  // old entry is removed first, so it appears once and in its new place. The miss scan, the
  // recycle scan and the touch order all depend on this list running from the bottom of the board
  // upwards.
  auto place = [&](NoteSimple* tile, int col, bool silent) {
    if (tile == nullptr) return;
    tile->Setup(&data, spawnPos, coffLoop, tileIndex, col, silent);
    auto it = std::find(listNoteActive.begin(), listNoteActive.end(), tile);
    if (it != listNoteActive.end()) listNoteActive.erase(it);
    listNoteActive.push_back(tile);
  };
  const std::string simpleName = "simple_buffer";
  const std::string multiName = "multi_buffer";
  switch (data.type) {
    case NoteDataType::Dual_Multi:
      // In a pair the sounding tile goes in before its silent partner. ReadBoardClock skips silent
      // tiles, and CanTouchNote lets a silent one be pressed even while the sounding one is still
      // first in line.
      place(PopMulti(multiName), column, false);
      place(PopMulti(multiName), GetIndexOfCouple(column), true);
      break;
    case NoteDataType::Multi:
      place(PopMulti(multiName), column, false);
      break;
    case NoteDataType::Dual_Single:
      place(PopSimple(simpleName), column, false);
      place(PopSimple(simpleName), GetIndexOfCouple(column), true);
      break;
    default:
      place(PopSimple(simpleName), column, false);
      break;
  }
}

// ---- the frame

BoardFrameReport InGameUIController::ProcessUpdate() {
  // The order within the frame matters: sound first, then the camera moves, then missed tiles are
  // looked for at the new position, then the tutorial may stop the board, and last the finished
  // tiles are recycled. The report tells the caller what happened; this method does not start the
  // game-over routine itself.
  BoardFrameReport report;
  const float dt = host::Time::smoothDeltaTime();
  sound.Update(dt);
  RefreshTileContext();

  if (noteCamera != nullptr) {
    host::GameObject& cam = noteCamera->gameObject();
    oldPos = cam.localPosition;
    newPos = oldPos + host::Vec3{0.0f, TessaroGameplayData::Instance().cameraSpeed * dt, 0.0f};
    cam.localPosition = newPos;
    // The distance the camera moved is kept because held and self-filling long tiles grow by it,
    // in OnHoldTouch and UpdateAutoFill. Their fill so keeps pace with the board.
    cacheDeltaMove = newPos - oldPos;
  }
  // The drawn line's shift is the offset times the camera speed, so it has to follow a change of
  // speed. With no offset the shift is zero at any speed and the placement made in SetupInGameData
  // still holds.
  if (pressOffset != 0.0f) PlaceDrawnLine();

  const float b = GetBottomPosition().y;
  const bool selfPlaying = SelfPlaying();
  for (NoteSimple* tile : listNoteActive) {
    if (tile->GetFinish()) continue;
    // Tiles are in order from the bottom up, so the first unfinished one that has not passed ends
    // the search. Finished tiles are stepped over, as they may still be scrolling out below it.
    if (!TileRules::IsPassed(b, tile->Y(), tile->GetDistanceAcceptPass(), selfPlaying)) break;
    if (!selfPlaying) {
      lastGameOver = GameOverCause::Missed;
      report.missedTile = tile;
      // Returning at once leaves the missed tile active and unrecycled, so the pointer in the
      // report still refers to a tile on the board when the game-over routine marks it.
      return report;
    }
    // Self-play presses with finger 0's record, which OnProcessInputControl creates when there are
    // no touches. If the record is absent, the tile is left unpressed and is tried again next
    // frame.
    if (TouchCover* finger = dicTouchCover.Find(0)) {
      ApplyPress(tile, finger, PressRating::Bad);
      if (tile->isLongNote) static_cast<NoteMulti*>(tile)->OnShowUIWhenPress({0, 0, 0});
    }
  }

  if (isTutorial > 0) PauseForTutorial();

  collected_.clear();
  const int segments = CurrentSongSegmentCount();
  for (NoteSimple* tile : listNoteActive) {
    if (!tile->GetFinish()) continue;
    // Collected first and removed afterwards, because erasing from listNoteActive inside this loop
    // would invalidate its iterator. A finished tile that is still in view ends the scan, since
    // those after it stand at least as high.
    if (!TileRules::IsLeftBehind(b, tile->Y(), tile->height)) break;
    collected_.push_back(tile);
    // Two consecutive event numbers share one segment. With 3 segments, events 6 and 7 both give 3
    // and match, while 5 gives 2 and does not. A match means the loop's last tile has gone, and
    // loopPauseAhead then makes ReadBoardClock refuse a reading.
    if (tile->data != nullptr &&
        static_cast<int>(std::floor(static_cast<float>(tile->data->noteEvent) * 0.5f)) ==
            segments) {
      loopPauseAhead = true;
      ++report.loopsEnded;
    }
  }
  for (NoteSimple* tile : collected_) {
    auto it = std::find(listNoteActive.begin(), listNoteActive.end(), tile);
    if (it != listNoteActive.end()) listNoteActive.erase(it);
    tile->Reset();
    PushToPool(tile);
    ++report.rowsRecycled;
  }
  return report;
}

void InGameUIController::StartGameOverByMissing(NoteSimple* tile) {
  gameOverRoutine_ = StartCoroutine(RoutineGameOverByMissing(tile));
}

// ---- sound

void InGameUIController::PlaySound(NoteData& noteData, float fromTime, float timeKeepSong,
                                   float speed) {
  sound.PlaySound(noteData, fromTime, timeKeepSong, speed);
}

void InGameUIController::PlaySoundStart() {
  sound.PlaySoundStart();
}

void InGameUIController::ForceStopSound() {
  sound.ForceStopSound();
}

// Single route by which a press reaches the tile, the score and the sound, whether it comes from a
// finger, self-play or the tutorial. A null tile gives an empty result. The tile decides what the
// press means, and the rest of this method acts on the flags it returns.
PressResult InGameUIController::ApplyPress(NoteSimple* tile, TouchCover* touch, int mode) {
  if (tile == nullptr) return {};
  RefreshTileContext();  // auto-play or listening may have changed since the last placement
  const PressResult result = tile->Press(touch, mode);
  // Starting the run and the song is handled before the taken check, so a press that starts
  // something is honoured even if the tile does not report it as taken.
  if (result.startsRun && gameplay != nullptr) gameplay->OnStartGame();
  if (result.startsSong) PlaySoundStart();
  if (!result.taken) return result;
  if (result.bonus) {
    if (gameplay != nullptr) gameplay->ProcessBonusTile(static_cast<NoteBonus*>(tile));
    // A bonus tile ends here: it has its own processing and gets no finger binding, note sound or
    // normal score. That is why ProcessControlTouch can press one with a null touch.
    return result;
  }
  if (tile->isLongNote && touch != nullptr) CacheTouchForNote(touch, static_cast<NoteMulti*>(tile));
  if (result.sounding) {
    NoteData& data = *tile->data;
    IncreasePressSuccess(data);
    PlaySound(data, data.timeAppear, data.timeKeepSong, TessaroGameplayData::Instance().speed);
  }
  // silentRating_ holds back just the rating display. TutorialAutoPress uses it so that a tile it
  // plays still sounds and still reaches the score call below.
  if (result.ratingPicked && perfectControl != nullptr && !silentRating_) {
    perfectControl->ShowStatus(result.rating);
  }
  if (gameplay != nullptr) gameplay->IncreaseAndShowScore(result.rating, 1);
  return result;
}

void InGameUIController::ApplyHoldBonus(int bonus) {
  if (bonus > 0 && gameplay != nullptr) gameplay->IncreaseAndShowScore(PressRating::Bonus, bonus);
}

// Grows the long tiles that fill without a finger. The fill stops at isMoveComplete, while the
// keep-touch call goes on for as long as the tile stays pressed and active. Tiles under a real
// finger are driven by OnHoldTouch instead.
void InGameUIController::UpdateAutoFill() {
  for (NoteSimple* tile : listNoteActive) {
    if (!tile->isLongNote) continue;
    auto* multi = static_cast<NoteMulti*>(tile);
    if (!multi->isActiveAuto) continue;
    if (!multi->isMoveComplete) ApplyHoldBonus(multi->IncreaseActiveHeight(cacheDeltaMove.y));
    if (!multi->isClickable) multi->OnKeepTouch();
  }
}

void InGameUIController::IncreasePressSuccess(NoteData& noteData) {
  if (TessaroGameplayData::Instance().IncreasePressSuccess(noteData) && gameplay != nullptr) {
    gameplay->EffectStar();
  }
}

// ---- positions

host::Vec3 InGameUIController::BoardPositionOfWorld(host::Vec3 world) {
  // Converts by moving the screenTouchPos helper to the world point and reading its local
  // position, so each call overwrites where the helper stood. Without the helper, the line root
  // does the conversion directly.
  if (screenTouchPos != nullptr) {
    screenTouchPos->SetPosition(world);
    return screenTouchPos->localPosition;
  }
  return lineRoot != nullptr ? lineRoot->InverseTransformPoint(world) : world;
}

// Takes the camera's lower right corner in the world and converts it to board units. Its y is the
// edge against which missed and left-behind tiles are measured, so it has to be read after the
// camera has moved.
host::Vec3 InGameUIController::GetBottomPosition() {
  if (noteCamera == nullptr) return {};
  const host::Vec3 cam = noteCamera->gameObject().position();
  const host::Vec3 world{cam.x + noteCamera->HalfWidth(), cam.y - noteCamera->orthographicSize,
                         0.0f};
  if (bottomRightLocation != nullptr) bottomRightLocation->SetPosition(world);
  return BoardPositionOfWorld(world);
}

host::Vec3 InGameUIController::GetPerfectLocation() {
  if (perfectRoot == nullptr) return {};
  return BoardPositionOfWorld(perfectRoot->position());
}

void InGameUIController::PlaceDrawnLine() {
  if (perfectImage == nullptr) return;
  // Presses are rated at the perfect root: the picture's line is drawn there, whatever the
  // picture's own offset, moved by the player's offset at the board's pace (camera units).
  const float shift = -pressOffset * TessaroGameplayData::Instance().cameraSpeed;
  // Each part is given the wanted height minus the picture's own, so the two add up to the shift.
  // With the picture at 0.20 and a shift of -0.05, the part goes to -0.25 and ends at -0.05 from
  // the perfect root.
  for (host::GameObject* part : perfectImage->children()) {
    part->localPosition.y = shift - perfectImage->localPosition.y;
  }
}

float InGameUIController::PressLineShift(double pressTime) const {
  const host::Clock& clock = host::Engine::Get().clock();
  // Touches are read before the frame's move: the board stands where the previous frame's
  // start put it, and a press stamped later than that is rated that much further up.
  double lead = 0.0;
  if (pressTime >= 0.0 && gameplay != nullptr &&
      (gameplay->currentState == GameState::Playing ||
       gameplay->currentState == GameState::AutoPlay)) {
    // Example at normal time scale: the frame starts at 10.020 s and the last one took 0.016 s, so
    // the board stands at 10.004 s. A press stamped 10.010 s has a lead of 0.006 s. The clamp
    // keeps an older stamp at zero and a newer one within one frame. A negative press time means
    // no stamp and gives no lead.
    const double boardAt = clock.unscaledTime() - clock.unscaledDeltaTime();
    lead = std::clamp((pressTime - boardAt) * clock.timeScale(), 0.0,
                      static_cast<double>(clock.deltaTime()));
  }
  // The camera's speed is in camera units, and dividing by scale turns it into board units per
  // second, in which tiles and touches are compared.
  const float unitsPerSecond = TessaroGameplayData::Instance().cameraSpeed / scale;
  return TileRules::PressLineShift(static_cast<float>(lead), pressOffset, unitsPerSecond);
}

host::Vec3 InGameUIController::GetDrawnPerfectLocation() {
  host::Vec3 line = GetPerfectLocation();
  line.y += TileRules::PressLineShift(0.0f, pressOffset,
                                      TessaroGameplayData::Instance().cameraSpeed / scale);
  return line;
}

host::Vec3 InGameUIController::GetRootPositionHit(const TouchCover& touch) {
  if (noteCamera == nullptr) return {};
  host::Vec3 world = noteCamera->ScreenToWorldPoint(touch.position);
  world.z = 0.0f;
  return BoardPositionOfWorld(world);
}

// ---- game over

void InGameUIController::GameOverByPressWrong(const TouchCover& touch) {
  // The cause is stored and the state is changed before the routine starts, since the routine
  // spends its first 0.4 s waiting and the run must not go on meanwhile.
  lastGameOver = GameOverCause::WrongPress;
  if (gameplay != nullptr) gameplay->ChangeStatusToGameOver();
  gameOverRoutine_ = StartCoroutine(RoutineGameOverByPressWrong(touch));
}

void InGameUIController::GenerateNoteDie(const TouchCover& touch) {
  const host::Vec3 p = GetRootPositionHit(touch);
  NoteSimple* row = nullptr;
  // Looks for the row at the height of the touch, whatever its column. If the touch lies exactly
  // on the edge between two rows, both match and the later, higher one is kept. Without a row no
  // marker is made.
  for (NoteSimple* tile : listNoteActive) {
    const float y = tile->Y();
    if (p.y >= y && p.y <= y + static_cast<float>(tile->height)) row = tile;
  }
  if (row == nullptr || factory == nullptr) return;
  NoteDie* marker = factory->MakeDie();
  host::GameObject& obj = marker->gameObject();
  obj.SetParent(lineRoot);
  obj.localScale = host::Vec3::One();
  obj.localPosition = {
      std::floor(p.x / static_cast<float>(tileWidth)) * static_cast<float>(tileWidth), row->Y(),
      row->gameObject().localPosition.z};
  marker->Setup(row->height);
  host::GameObject* toRemove = &obj;
  // The marker removes itself after two seconds. The link ties the delayed call to the marker, so
  // that the call does not outlast an object that was destroyed sooner.
  host::Tweens()
      .DelayedCall(2.0f, [toRemove] { host::CurrentWorld().Destroy(toRemove); })
      .SetLink(toRemove);
}

// Sound stops at once, the camera starts back at 0.4 s, the tile is marked at 0.8 s, the camera
// arrives at 0.9 s and the game-over event follows at 1.3 s. The tile pointer is used after each
// wait, so the tile has to stay alive and on the board until the end.
host::Routine InGameUIController::RoutineGameOverByMissing(NoteSimple* noteDie) {
  ForceStopSound();
  if (AudioEffectManager::HasInstance()) AudioEffectManager::Instance()->PlayMissNote();
  co_await host::WaitForSeconds{0.4f};
  const GameConfigModel& config = GameplayConfig();
  if (noteCamera != nullptr) {
    host::GameObject& cam = noteCamera->gameObject();
    const host::Vec3 from = cam.localPosition;
    const float back = (config.PERPECT_LOCATION + config.PERPECT_LOCATION_Y_SPRITE +
                        config.NOTE_CENTER - noteDie->GetDistanceAcceptPass()) *
                       scale;
    cameraTween_ = host::Tweens()
                       .LocalMove(&cam, {from.x, from.y + back, from.z}, 0.5f)
                       .SetEase(host::Ease::InOutQuad);
  }
  co_await host::WaitForSeconds{0.4f};
  StartCoroutine(EffectDieByMissing(noteDie));
  co_await host::WaitForSeconds{0.5f};
  noteDie->ResetClickable();
  if (gameplay != nullptr) gameplay->ProcessGameOverEvent();
}

host::Routine InGameUIController::EffectDieByMissing(NoteSimple* noteDie) {
  // The missed tile flashes red and stays red: a dark tile blinking on the dark board goes
  // unseen.
  if (NoteDie* marker = MarkMissed(*noteDie)) marker->Flash();
  co_return;
}

// At most one missed marker exists at a time. The pointer is cleared along with the object, so a
// second call does nothing instead of destroying it twice.
void InGameUIController::ClearMissedMarker() {
  if (missedMarker_ != nullptr) host::CurrentWorld().Destroy(missedMarker_);
  missedMarker_ = nullptr;
}

NoteDie* InGameUIController::MarkMissed(NoteSimple& tile) {
  ClearMissedMarker();
  if (factory == nullptr || lineRoot == nullptr) return nullptr;
  NoteDie* marker = factory->MakeDie();
  host::GameObject& obj = marker->gameObject();
  obj.SetName("missed");
  obj.SetParent(lineRoot);
  obj.localScale = host::Vec3::One();
  obj.localPosition = {tile.gameObject().localPosition.x, tile.Y(),
                       tile.gameObject().localPosition.z};
  marker->Setup(tile.height);
  // Over every part of the tile, a long one's fill and glow included.
  if (marker->sprite != nullptr) marker->sprite->sortingOrder = 20;
  // It stays until the tiles are taken away (a continued run, a new one).
  missedMarker_ = &obj;
  return marker;
}

// The touch is taken by value on purpose: the routine runs on over several frames, while the
// finger's record in dicTouchCover is overwritten or erased as soon as the finger moves or lifts.
host::Routine InGameUIController::RoutineGameOverByPressWrong(TouchCover touch) {
  ForceStopSound();
  GenerateNoteDie(touch);
  if (AudioEffectManager::HasInstance()) AudioEffectManager::Instance()->PlayMissNote();
  co_await host::WaitForSeconds{0.4f};
  // With one tile or none the camera stays put and the game-over event comes after the first wait.
  // Otherwise the target is the first tile that can still be pressed, or the lowest active tile if
  // all have been used.
  if (listNoteActive.size() > 1 && noteCamera != nullptr) {
    const float b = GetBottomPosition().y;
    NoteSimple* target = GetLastNoteCanTouch();
    if (target == nullptr) target = listNoteActive.front();
    const float t = target->Y();
    const GameConfigModel& config = GameplayConfig();
    host::GameObject& cam = noteCamera->gameObject();
    const host::Vec3 from = cam.localPosition;
    target->ResetClickable();
    const float shift =
        (b - t - config.PERPECT_LOCATION - config.PERPECT_LOCATION_Y_SPRITE - config.NOTE_CENTER) *
        scale;
    cameraTween_ = host::Tweens()
                       .LocalMove(&cam, {from.x, from.y - shift, from.z}, 0.5f)
                       .SetEase(host::Ease::InOutQuad);
    co_await host::WaitForSeconds{0.8f};
  }
  if (gameplay != nullptr) gameplay->ProcessGameOverEvent();
}

// ---- touches

void InGameUIController::QueueSyntheticTouch(int fingerId, host::TouchPhase phase,
                                             host::Vec2 screenPosition, double time) {
  synthetic_.push_back({fingerId, phase, screenPosition, time});
}

// Real and queued touches both come through here, so they follow the same rules. One record per
// finger is kept and updated from touch to touch; ResetTouch removes it when the finger lifts.
void InGameUIController::HandleFrameTouch(int fingerId, host::TouchPhase phase, host::Vec2 position,
                                          double time) {
  TouchCover* record = dicTouchCover.FindOrAdd(fingerId, TouchCover(fingerId));
  if (record == nullptr) return;  // more fingers than the table holds: the extra one is ignored
  record->position = {position.x, position.y, 0.0f};
  record->phase = phase;
  record->time = time;
  ProcessControlTouch(record);
}

// Goes the opposite way to GetRootPositionHit, from board units through the world to screen
// pixels. It gives the zero point when the camera or line root is not set.
host::Vec2 InGameUIController::BoardToScreen(host::Vec3 board) const {
  if (noteCamera == nullptr || lineRoot == nullptr) return {};
  const host::Vec3 screen = noteCamera->WorldToScreenPoint(lineRoot->TransformPoint(board));
  return {screen.x, screen.y};
}

void InGameUIController::OnProcessInputControl() {
  inputFrame_ = host::Time::frameCount();
  // The sources run before the queue is taken, so touches they add are handled in this same frame.
  // After the swap, anything queued while a touch is being processed lands in the other list and
  // waits for the next frame, and the loop below is not disturbed.
  for (auto& source : inputSources) source();
  syntheticWork_.swap(synthetic_);
  synthetic_.clear();
  // Nothing reaches the board under a full-screen ad or a pop-up (a run must not start unseen).
  if (!canTouch || host::Input::Covered()) {
    // Queued touches are dropped here, not kept for later, so a tap made under a cover does not
    // strike the board when the cover goes away.
    syntheticWork_.clear();
    return;
  }
  const auto& touches = host::Input::touches();
  for (const host::Touch& touch : touches)
    HandleFrameTouch(touch.fingerId, touch.phase, touch.position, touch.time);
  for (const Synthetic& s : syntheticWork_)
    HandleFrameTouch(s.fingerId, s.phase, s.position, s.time);
  // Leaves an idle record for finger 0 when nothing is touching the screen. The self-play branch
  // of ProcessUpdate needs it to press tiles.
  if (touches.empty() && syntheticWork_.empty() && !dicTouchCover.Contains(0)) {
    dicTouchCover.FindOrAdd(0, TouchCover(0));
  }
  syntheticWork_.clear();
}

// Gives the second corner of a very narrow area reaching down from the touch by overlapValue. With
// 0.05, a touch at (0.300, 0.200) covers down to (0.301, 0.150), so a tile just below the finger
// is still hit.
host::Vec2 InGameUIController::DiagonPointYWithSpeedNote(host::Vec2 vec) const {
  return {vec.x + 0.001f, vec.y - overlapValue};
}

void InGameUIController::PressTileUnderTouch(NoteSimple* tile, TouchCover* touch,
                                             bool tutorialCount) {
  // Nothing is rated unless it is this tile's turn. This check stands before the rating display,
  // so a touch on a later tile shows no rating and leaves no trace.
  if (tile == nullptr || !CanTouchNote(tile) || !GameplayConfig().PERPECT_MODE) return;
  host::Vec3 perfectLine = GetPerfectLocation();
  // Where the line stood at the press's own time, less the player's offset: the rating and the
  // timing record both measure from there.
  perfectLine.y += PressLineShift(touch->time);
  const int rating = tile->GetModePerfect(perfectLine, GetRootPositionHit(*touch));
  if (perfectControl != nullptr) perfectControl->ShowStatus(rating);
  // Read before the press: how far the tile's centre was past the line, for the timing record.
  const float pastLine = perfectLine.y - (tile->Y() + tile->centerNotePos);
  const PressResult pressed = ApplyPress(tile, touch, rating);
  // Presses that were refused, hit a bonus or started the run have no beat to be measured against,
  // so they are kept out of the timing record.
  if (pressed.taken && !pressed.bonus && !pressed.startsRun) {
    PressTiming::Current().Record(pastLine, TessaroGameplayData::Instance().cameraSpeed / scale,
                                  pressed.rating);
  }
  if (tile->isLongNote)
    static_cast<NoteMulti*>(tile)->OnShowUIWhenPress(GetRootPositionHit(*touch));
  // In the tutorial's free stretch the player's own presses advance the count. After the tile that
  // brings it to 8, isTutorial goes back to 1, which blocks normal presses until the closing stop.
  if (tutorialCount && isTutorial == 2) {
    ++currenTileTutorial;
    if (currenTileTutorial > 7) isTutorial = 1;
  }
}

void InGameUIController::ProcessControlTouch(TouchCover* touch) {
  if (touch == nullptr || !gameStarted) return;
  // The tutorial's prompt covers the board: a tap on it is not a tap on the board.
  if (touch->phase == host::TouchPhase::Began && objTutorial != nullptr && objTutorial->IsShowing())
    return;
  switch (touch->phase) {
    case host::TouchPhase::Moved:
    case host::TouchPhase::Stationary:
      OnHoldTouch(touch);
      return;
    case host::TouchPhase::Ended:
    case host::TouchPhase::Canceled:
      ResetTouch(touch);
      return;
    case host::TouchPhase::Began:
      break;
  }
  if (noteCamera == nullptr || gameplay == nullptr) return;
  // Keyboard lanes arrive as four consecutive finger ids, so the id less kFirstFinger is the lane.
  // At a stop on lane 1, the key for lane 2 gives 2, which differs, and the touch ends here with
  // the hint.
  if (gameplay->currentState == GameState::Tutorial && noteTutorial != nullptr &&
      touch->fingerId >= KeyboardLanes::kFirstFinger &&
      touch->fingerId < KeyboardLanes::kFirstFinger + 4 &&
      touch->fingerId - KeyboardLanes::kFirstFinger != LaneOf(*noteTutorial)) {
    // A wrong lane key at a stop would do nothing; the hint names the right one instead.
    DepthMaskController* spotlight =
        objTutorial != nullptr ? objTutorial->depthmaskControler : nullptr;
    if (spotlight != nullptr) spotlight->ShowRightKey();
    return;
  }
  const host::Vec3 world = noteCamera->ScreenToWorldPoint(touch->position);
  const host::Vec2 p{world.x, world.y};
  const host::Vec2 q = DiagonPointYWithSpeedNote(p);
  host::BoxCollider2D* hit = host::Physics2D::OverlapArea(p, q, 1u << kTileLayer);
  hit = TouchableUnder(hit, p, q);
  if (hit != nullptr) {
    host::GameObject& obj = hit->gameObject();
    // Tiles are told apart by their component's kind.
    NoteSimple* tile = obj.GetComponent<NoteSimple>();
    const TileKind kind = tile != nullptr ? tile->Kind() : TileKind::Short;
    GameState state = gameplay->currentState;
    // The start tile answers only while no run is playing. In the tutorial it also needs
    // canPessbtnStarIntutorial, which SetTutorial and the prompt set.
    if (state != GameState::Playing && tile != nullptr && kind == TileKind::Start &&
        (isTutorial == 0 || canPessbtnStarIntutorial)) {
      ApplyPress(tile, touch, PressRating::Bad);
      if (perfectControl != nullptr) perfectControl->PlayAnimationLine();
      if (canPessbtnStarIntutorial) StartCoroutine(C_PlayMusicForTutorialPhase2());
    }
    // Read again because pressing the start tile above may have changed the state through
    // OnStartGame.
    state = gameplay->currentState;
    if ((state == GameState::Playing || state == GameState::Continue ||
         state == GameState::AutoPlay) &&
        isTutorial != 1) {
      // The first touch after a continue resumes the run and is then used as a normal press on the
      // tile it hit, so it is not lost.
      if (state == GameState::Continue) gameplay->OnStartGame();
      if (tile != nullptr && (kind == TileKind::Short || kind == TileKind::Long)) {
        PressTileUnderTouch(tile, touch, true);
      } else if (tile != nullptr && kind == TileKind::Bonus) {
        ApplyPress(tile, nullptr, PressRating::Bad);
      }
    } else if (state == GameState::Tutorial) {
      TutorialTap(tile, kind, touch);
    }
    return;
  }
  // A ray without direction tests just the point itself. No tile was hit, so this tells a tap on
  // the empty board from one outside it, and the latter is ignored.
  const host::RaycastHit2D ground =
      host::Physics2D::Raycast(p, {0.0f, 0.0f}, 100.0f, 1u << kBackgroundLayer);
  if (!ground) return;
  const GameState state = gameplay->currentState;
  if (state == GameState::Playing || state == GameState::AutoPlay) {
    // An empty-board tap ends the run only if the row rules call it wrong and no tutorial is on.
    // CheckGameOver has no side effects that matter when the tutorial check then fails.
    if (CheckGameOver(*touch) && isTutorial == 0) GameOverByPressWrong(*touch);
  } else if (state == GameState::Continue) {
    gameplay->OnStartGame();
  }
}

host::BoxCollider2D* InGameUIController::TouchableUnder(host::BoxCollider2D* nearest, host::Vec2 a,
                                                        host::Vec2 b) {
  if (nearest == nullptr) return nullptr;
  const NoteSimple* tile = nearest->gameObject().GetComponent<NoteSimple>();
  if (tile == nullptr || tile->IsClickable()) return nearest;
  // A finished tile (a long one held to its end) still covers its lane until it scrolls away:
  // the next tile of that lane, a few ms above it, takes the touch.
  touchHits_.clear();
  host::Physics2D::OverlapAreaAll(a, b, touchHits_, 1u << kTileLayer);
  for (host::BoxCollider2D* other : touchHits_) {
    const NoteSimple* candidate = other->gameObject().GetComponent<NoteSimple>();
    if (candidate != nullptr && candidate->IsClickable() && CanTouchNote(candidate)) return other;
  }
  // With no better candidate the finished tile is still returned. The touch then counts as having
  // hit a tile, and CanTouchNote refuses it, so it does not become a wrong press on empty board.
  return nearest;
}

// Keeps presses in order: just the first clickable tile may be taken, with silent tiles excepted
// so that both halves of a pair can be pressed in either order. With nothing clickable the answer
// is false, even for a silent tile.
bool InGameUIController::CanTouchNote(const NoteSimple* note) const {
  const NoteSimple* first = GetLastNoteCanTouch();
  if (first == nullptr) return false;
  if (first == note) return true;
  return note != nullptr && note->isSilentNote;
}

// Despite the name this gives the first clickable tile in the list, which is the lowest one on the
// board. Null means that every active tile has been used.
NoteSimple* InGameUIController::GetLastNoteCanTouch() const {
  for (NoteSimple* tile : listNoteActive) {
    if (tile->IsClickable()) return tile;
  }
  return nullptr;
}

// Copies the lowest active tiles, at most kWrongPressRows of them, into plain rows so that the
// rule can be decided from numbers alone. A shorter list passes its own count, and the unused rows
// are not read.
bool InGameUIController::CheckGameOver(const TouchCover& touch) {
  const host::Vec3 p = GetRootPositionHit(touch);
  std::array<TileRules::Row, TileRules::kWrongPressRows> rows{};
  const std::size_t n = std::min<std::size_t>(listNoteActive.size(), rows.size());
  for (std::size_t i = 0; i < n; ++i) {
    const NoteSimple* tile = listNoteActive[i];
    rows[i] = {tile->gameObject().localPosition.x, tile->Y(), tile->height, tile->IsClickable()};
  }
  // Without a start tile the start row is the bottom of the board.
  const float startY = startObj != nullptr ? startObj->Y() : -1e9f;
  return TileRules::IsWrongPress(p.x, p.y, startY, rows.data(), n);
}

void InGameUIController::OnHoldTouch(TouchCover* touch) {
  NoteMulti* const* bound = dicTouch.Find(touch->fingerId);
  // Only fingers that pressed a long tile have a binding. A finger resting on a short tile or on
  // the empty board ends here.
  if (bound == nullptr) return;
  NoteMulti* tile = *bound;
  if (tile->isMoveComplete) {
    ResetTouch(touch);  // the record is gone after this: only the tile is used below
  }
  tile->OnKeepTouch();
  ApplyHoldBonus(tile->IncreaseActiveHeight(cacheDeltaMove.y));
}

void InGameUIController::ResetTouch(TouchCover* touch) {
  // The id is copied first because touch may point into dicTouchCover, and erasing the entry makes
  // that record unusable. The long tile is told about the release before its binding goes.
  const int finger = touch->fingerId;
  if (NoteMulti* const* bound = dicTouch.Find(finger)) {
    (*bound)->OnKeepTouchEnd();
    dicTouch.Erase(finger);
  }
  dicTouchCover.Erase(finger);
}

void InGameUIController::CacheTouchForNote(TouchCover* touch, NoteMulti* multi) {
  if (touch != nullptr) dicTouch.Set(touch->fingerId, multi);
}

void InGameUIController::ClearCacheTouchForNote(TouchCover* touch, NoteMulti* multi) {
  if (touch == nullptr) return;
  NoteMulti* const* bound = dicTouch.Find(touch->fingerId);
  // The binding is removed only if it still belongs to this tile. A finger that has since taken
  // another long tile keeps the new one.
  if (bound != nullptr && *bound == multi) dicTouch.Erase(touch->fingerId);
}

// ---- game modes, tutorial, listening mode

namespace {

// The tutorial's distances, first given in world heights of a 9:16 screen (967 board units to a
// world unit); this board keeps its size in the world on every screen and scales its camera
// instead, so they are board units here, measured from the tile's middle to the drawn hit line.
constexpr float kUnitsPerTutorialHeight = 1088.0f / 1.125f;
// About 448 board units above the line: from here down the song fades.
constexpr float kTutorialFadeFrom = 0.46296296f * kUnitsPerTutorialHeight;
// About 90 board units above the line: the song pauses here, before the board itself stops.
constexpr float kTutorialPauseSongAt = 0.09259259f * kUnitsPerTutorialHeight;
// About 18 board units past the line: a tile the player has not pressed by then is played by the
// tutorial.
constexpr float kTutorialAutoPressPast = 0.018518519f * kUnitsPerTutorialHeight;
constexpr float kTutorialVolumeStep = -0.1f;
constexpr int kLastGuidedTile = 8;

}  // namespace

// Runs once per opening of the board. Later calls do nothing until OnDisable clears the flag, so
// the requested mode is not applied twice.
void InGameUIController::ChooseGameMode() {
  if (modeChosen_) return;
  modeChosen_ = true;
  TessaroGameplayData::Instance().ApplyRequestedMode();
}

void InGameUIController::SetTutorial() {
  if (objTutorial == nullptr) return;
  currenTileTutorial = 0;
  PLayAgainTutorial = false;
  songPausedForTutorial_ = false;
  DepthMaskController* spotlight = objTutorial->depthmaskControler;
  if (spotlight != nullptr) spotlight->finishAnimation = true;
  if (TessaroGameplayData::Instance().gameMode != GameMode::TUTORIAL) {
    objTutorial->Hide();
    isTutorial = 0;
    return;
  }
  // isTutorial is 0 outside the tutorial, 1 while normal presses on tiles are blocked, and 2 in
  // the stretch where the player presses freely and the presses are counted.
  isTutorial = 1;
  // A tutorial already completed is shown without the prompt and with PLayAgainTutorial left
  // false, so it ends at the song list. A first one sets the flag and goes on to a real run of the
  // song.
  if (host::Settings::GetInt(GameConsts::playerPrefsTutorial, 0) != 0) {
    objTutorial->Hide();
    canPessbtnStarIntutorial = true;
    return;
  }
  // An absent setting counts as "A", so the prompt is what a player gets by default.
  if (host::Settings::GetString(GameConsts::ABOnboadingType, "A") == "A") {
    objTutorial->Show();
    objTutorial->onShowMeStartGame = [this] { PlayForTutorial(); };
  } else {
    objTutorial->Hide();  // a prompt left from an earlier opening of the screen
  }
  canPessbtnStarIntutorial = true;
  PLayAgainTutorial = true;
}

void InGameUIController::PlayForTutorial() {
  canPessbtnStarIntutorial = true;
  PLayAgainTutorial = true;
}

// The board stops at tiles 0, 4 and 8. Tiles 1 to 3 are played by the tutorial because presses are
// blocked, and tiles 5 to 7 are left to the player, with the tutorial stepping in for late ones.
bool InGameUIController::CheckPauseForTutorial(int n) {
  return n == 0 || n == 4 || n > 7;
}

void InGameUIController::SetCurrenTileTutorial() {
  ++currenTileTutorial;
}

void InGameUIController::PauseForTutorial() {
  if (gameplay == nullptr) return;
  const GameState state = gameplay->currentState;
  if (state == GameState::Tutorial || state == GameState::Paused) return;
  // A few tiles are examined, not just the first, because tiles already pressed stay in the list
  // until they have scrolled away.
  const std::size_t look = std::min<std::size_t>(listNoteActive.size(), 3);
  for (std::size_t i = 0; i < look; ++i) {
    if (listNoteActive[i]->IsClickable()) {
      noteTutorial = listNoteActive[i];
      break;
    }
  }
  if (noteTutorial == nullptr) return;
  const int t = currenTileTutorial;
  // The drawn hit line, and the middle of the tile's first short-tile length (the part that
  // meets the line): the board stops with the tile on the line, and plays a tile itself only
  // once it has passed the line, after the player's own well-timed press.
  const float a = GetPerfectLocation().y;
  const float b = noteTutorial->Y() + GameplayConfig().NOTE_CENTER;
  TessaroSoundControl* song = sound.audio1;
  if (CheckPauseForTutorial(t)) {
    // With the line at 300, the fade begins when the tile's middle is at about 748, the song
    // pauses at about 390, and the board goes on moving until the middle is at 300 or below. The
    // fade step is sent again at each frame inside that range.
    if (a + kTutorialFadeFrom >= b && song != nullptr)
      song->ChangeVolumForTutorial(kTutorialVolumeStep);
    if (b <= a + kTutorialPauseSongAt && !songPausedForTutorial_) {
      songPausedForTutorial_ = true;
      if (song != nullptr) song->PauseForTutorial();
      // The board keeps moving a little after the song stops: the tap anchors the song again.
      sound.shouldRepositionAudio = true;
    }
    if (b > a) return;
    if (!noteTutorial->IsClickable() || gameplay->currentState == GameState::Tutorial) return;
    DepthMaskController* spotlight =
        objTutorial != nullptr ? objTutorial->depthmaskControler : nullptr;
    if (spotlight != nullptr) {
      // LaneOf is clamped to 0 to 3, which keeps the index inside the four lane keys. The key name
      // and the lit size are set before SetActive shows the spotlight.
      spotlight->SetLaneKey(KeyBindings::CodeName(
          KeyBindings::Load().keys[static_cast<std::size_t>(LaneOf(*noteTutorial))]));
      if (t > 7) {
        // The closing stop speaks of the places not to tap: it lights an empty one.
        spotlight->SetLitTile(false, static_cast<float>(TileRules::kShortTileHeight));
        spotlight->SetActive(true, TutorialEmptyFocusOf(*noteTutorial), t);
      } else {
        spotlight->SetLitTile(noteTutorial->isLongNote, static_cast<float>(noteTutorial->height));
        spotlight->SetActive(true, TutorialFocusOf(*noteTutorial), t);
      }
    }
    if (t > 7) {
      gameplay->PauseGame();
      // An ending routine still waiting from before is stopped, so that the closing steps do not
      // run twice.
      if (tutorialEnd_ != 0) StopCoroutine(tutorialEnd_);
      tutorialEnd_ = StartCoroutine(WaitResetGameForTutorial());
    } else {
      gameplay->TutorialGame();
    }
    // The tile stops exactly on the line: the camera makes up the frame's overshoot.
    if (noteCamera != nullptr) noteCamera->gameObject().localPosition.y += (a - b) * scale;
    currenTileTutorial = t + 1;
    // The tutorial is recorded as done at the closing stop itself and saved at once, so leaving
    // during the ending does not bring the prompt back.
    if (t >= kLastGuidedTile) {
      isTutorial = 0;
      host::Settings::SetInt(GameConsts::playerPrefsTutorial, 1);
      host::Settings::Save();
    } else if (t == 4) {
      isTutorial = 2;
    }
    return;
  }
  // Reached for tiles without a stop. CanTouchNote keeps the tutorial from pressing a tile twice
  // or ahead of its turn.
  if (a >= b + kTutorialAutoPressPast && CanTouchNote(noteTutorial) &&
      GameplayConfig().PERPECT_MODE) {
    currenTileTutorial = t + 1;
    if (currenTileTutorial > 7) isTutorial = 1;
    TutorialAutoPress(noteTutorial);
  }
}

// Rounds to the nearest column, so a position a fraction below a multiple of tileWidth still gives
// the right lane. The clamp keeps the result usable as an index from 0 to 3.
int InGameUIController::LaneOf(const NoteSimple& tile) {
  const float x = tile.gameObject().localPosition.x / static_cast<float>(tileWidth);
  return std::clamp(static_cast<int>(std::lround(x)), 0, 3);
}

host::Vec3 InGameUIController::TutorialEmptyFocusOf(const NoteSimple& tile) const {
  const int lane = LaneOf(tile);
  const float bottom = tile.Y();
  const float top = bottom + static_cast<float>(TileRules::kShortTileHeight);
  // A neighbour lane towards the middle first, so the lit place is well inside the board.
  const int toward = lane < 2 ? 1 : -1;
  int chosen = lane + toward;
  // From lane 1 the candidates are 2, 0 and 3. From lane 3 they are 2, 4 and 1, and 4 is skipped
  // as off the board. If all of them are taken, the first neighbour is used.
  for (const int candidate : {lane + toward, lane - toward, lane + 2 * toward}) {
    if (candidate < 0 || candidate > 3) continue;
    bool taken = false;
    for (const NoteSimple* other : listNoteActive) {
      if (other == nullptr || LaneOf(*other) != candidate) continue;
      const float otherTop = other->Y() + static_cast<float>(other->height);
      // Two spans overlap when each begins below the other's end. The comparisons are strict, so a
      // tile that merely touches the edge of the lit place does not count as filling it.
      if (other->Y() < top && otherTop > bottom) taken = true;
    }
    if (!taken) {
      chosen = candidate;
      break;
    }
  }
  const host::Vec3 local{(static_cast<float>(chosen) + 0.5f) * static_cast<float>(tileWidth),
                         bottom + 0.5f * TileRules::kShortTileHeight, 0.0f};
  return lineRoot != nullptr ? lineRoot->TransformPoint(local) : local;
}

host::Vec3 InGameUIController::TutorialFocusOf(const NoteSimple& tile) const {
  // The middle of the tile's first short-tile length: the part that meets the line.
  const host::Vec3 local{tile.gameObject().localPosition.x + 0.5f * tileWidth,
                         tile.Y() + 0.5f * TileRules::kShortTileHeight, 0.0f};
  return lineRoot != nullptr ? lineRoot->TransformPoint(local) : local;
}

void InGameUIController::TutorialAutoPress(NoteSimple* tile) {
  // The player did not press this tile: no rating is shown for it, not even "Bad".
  tutorialFinger_ = TouchCover(0);
  silentRating_ = true;
  ApplyPress(tile, &tutorialFinger_, PressRating::Bad);
  silentRating_ = false;
  if (tile->isLongNote) {
    // A long tile the tutorial plays fills itself; no finger of the player holds it.
    auto* multi = static_cast<NoteMulti*>(tile);
    // ApplyPress has just bound the long tile to finger 0, an id a real finger may also use.
    // Dropping the binding keeps that finger's hold or release from driving the tile, and
    // isActiveAuto hands the filling to UpdateAutoFill.
    ClearCacheTouchForNote(&tutorialFinger_, multi);
    multi->isActiveAuto = true;
    multi->OnShowUIWhenPress({0.0f, 0.0f, 0.0f});
  }
}

bool InGameUIController::TutorialTap(NoteSimple* tile, TileKind kind, TouchCover* touch) {
  const DepthMaskController* spotlight =
      objTutorial != nullptr ? objTutorial->depthmaskControler : nullptr;
  // Taps are refused until the spotlight has finished its animation, and without a spotlight there
  // is no stop to answer.
  if (spotlight == nullptr || !spotlight->finishAnimation) return false;
  if (tile == nullptr || (kind != TileKind::Short && kind != TileKind::Long)) return false;
  if (!CanTouchNote(tile) || !GameplayConfig().PERPECT_MODE) return false;
  // The press is not counted here because PauseForTutorial already advanced the count when it
  // stopped at this tile. The board resumes after the press, so the tile is rated while it is
  // standing still.
  PressTileUnderTouch(tile, touch, false);
  ResumeForTutorial();
  return true;
}

// Undoes a stop: the light goes off, the song goes on, and the pause flag is cleared so that the
// next stop can pause the song again. The state changes last, which lets the board move.
void InGameUIController::ResumeForTutorial() {
  if (objTutorial != nullptr && objTutorial->depthmaskControler != nullptr) {
    objTutorial->depthmaskControler->SetActive(false, {0.0f, 0.0f, 0.0f}, 0);
  }
  if (sound.audio1 != nullptr) sound.audio1->PlayForTutorial();
  songPausedForTutorial_ = false;
  if (gameplay != nullptr) gameplay->StartGame();
}

host::Routine InGameUIController::C_PlayMusicForTutorialPhase2() {
  co_await host::WaitForSeconds{0.6f};
  // The board starts the song in step with the first tile; only a song nothing started yet
  // begins here, from its start.
  if (sound.audio1 == nullptr || sound.startPending()) co_return;
  TessaroNativeAudio& player = TessaroNativeAudio::Instance();
  if (!player.IsPlay()) player.PlayAtPosition(0, 1.0f, 1.0f);
}

host::Routine InGameUIController::WaitResetGameForTutorial() {
  co_await host::WaitForSeconds{3.0f};
  DepthMaskController* spotlight =
      objTutorial != nullptr ? objTutorial->depthmaskControler : nullptr;
  if (spotlight != nullptr) spotlight->AniForEnd();
  co_await host::WaitForSeconds{DepthMaskController::kCompleteSeconds +
                                DepthMaskController::kEndFadeSeconds};
  // The handle is cleared once the waits are over, so a later tutorial does not try to stop a
  // routine that has already ended.
  tutorialEnd_ = 0;
  TessaroGameplayData::Instance().gameMode = GameMode::NORMAL;
  if (spotlight != nullptr) spotlight->SetActive(false, {0.0f, 0.0f, 0.0f}, 0);
  isTutorial = 0;
  // The tutorial's song stops here; a real run starts it again with its start tile.
  ForceStopSound();
  songPausedForTutorial_ = false;
  // After a first tutorial the same song is prepared as a real run, with the mode already back to
  // NORMAL. After a repeated one the start tile is locked again and the song list is requested
  // over the message bus.
  if (PLayAgainTutorial) {
    host::Settings::SetInt(GameConsts::playerPrefsTutorial, 1);
    if (gameplay != nullptr) gameplay->PrepareNewGame();
    host::Settings::SetInt("OFF_ADS_TUTORIAL", 0);
    host::Settings::Save();
    host::Log::Info("Tutorial finished: a real run of the same song follows");
  } else {
    canPessbtnStarIntutorial = false;
    host::Log::Info("Tutorial finished: back to the song list");
    MessageBus::AnnouceHighPriorityMessage(
        Message(MessageBusType::OpenSceneRequest, std::any(Scenes::SongList)));
  }
}

void InGameUIController::PlayAutoGame() {
  if (gameplay == nullptr) return;
  // Listening is switched on before the run starts, so SelfPlaying is already true when the first
  // tile passes and it is pressed instead of counted as missed. The start tile is hidden because
  // nobody will press it.
  gameplay->ListenThisSong();
  host::Log::Info("Auto Play");
  if (startObj != nullptr) startObj->gameObject().SetActive(false);
  gameplay->OnStartGame();
  // No start tile is pressed, so the song starts here, in step with the board's first tile.
  sound.PlaySoundStart();
  RefreshTileContext();
}
