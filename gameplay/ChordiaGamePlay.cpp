// The run: state machine, tile stream, score, award effects, bonus rewards and continues.
#include "gameplay/ChordiaGamePlay.hpp"

#include <cmath>

#include "audio/AudioEffectManager.hpp"
#include "audio/TessaroSoundControl.hpp"
#include "gameplay/BoardLabel.hpp"
#include "gameplay/Counter.hpp"
#include "gameplay/GameRandom.hpp"
#include "gameplay/GameplayConfig.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/InfoTile.hpp"
#include "gameplay/NoteBonus.hpp"
#include "gameplay/RecordView.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "host/ui/Localization.hpp"
#include "player/GameConsts.hpp"
#include "player/PlayerDataService.hpp"

namespace {
// The award show: rows fade in and out over 0.25 s, 1.25 s apart; the banner stays 3 s.
constexpr float kAwardFade = 0.25f;
// Counted from the start of the fade-in, so the rows stand fully shown for about 1 s (1.25 - 0.25)
// before the fade-out begins.
constexpr float kAwardRowsShown = 1.25f;
constexpr float kEndlessShown = 3.0f;
// The score label's pulse: from 1.25 back to 1 in 0.15 s.
constexpr float kPulseScale = 1.25f;
constexpr float kPulseSeconds = 0.15f;
}  // namespace

// Clears the shared pointer only while it still names this object; if another controller has
// registered itself since, its registration survives.
ChordiaGamePlay::~ChordiaGamePlay() {
  if (m_Instance == this) m_Instance = nullptr;
}

void ChordiaGamePlay::Start() {
  if (isInit) return;  // a run may have been started before the first frame
  m_Instance = this;
  board_ = InGameUIController::Instance();
  // Board() may have looked the board up before this, but it makes no Setup call; the board is
  // handed its controller here.
  board_->Setup(this);
  isInit = true;
}

void ChordiaGamePlay::Update() {
  if (board_ == nullptr) return;
  // A held run stays still, whatever a loop pause that ends meanwhile sets.
  if (IsHeldForPause()) currentState = GameState::Paused;
  // Input is handled in every state, and before the state is tested, so a state change made by a
  // press already decides whether the board moves in this same frame.
  board_->OnProcessInputControl();
  if (currentState == GameState::Playing || currentState == GameState::AutoPlay) {
    ApplyBoardFrame(board_->ProcessUpdate());
  }
  board_->UpdateAutoFill();

  const float dt = host::Time::deltaTime();
  if (scorePulse_.active && lbScoreDisplay != nullptr) {
    const float s = scorePulse_.Step(dt);
    lbScoreDisplay->gameObject().localScale = {s, s, 1.0f};
  }
  // A negative value means that no wait is running. From 0 upwards it counts down, and the frame
  // that takes it below 0 fires the hiding once, because the value then stays negative. The
  // endless banner's timer works the same way.
  if (awardRowsHideIn_ >= 0.0f) {
    awardRowsHideIn_ -= dt;
    if (awardRowsHideIn_ < 0.0f) {
      if (recordviewStars != nullptr) recordviewStars->SetVisible(false, kAwardFade);
      if (recordviewCrowns != nullptr) recordviewCrowns->SetVisible(false, kAwardFade);
    }
  }
  if (endlessHideIn_ >= 0.0f) {
    endlessHideIn_ -= dt;
    if (endlessHideIn_ < 0.0f && endlessLabel != nullptr) {
      endlessLabel->gameObject().SetActive(false);
    }
  }
}

InGameUIController& ChordiaGamePlay::Board() {
  // Set when the component starts; a run prepared before that finds the scene's board.
  if (board_ == nullptr) board_ = InGameUIController::Instance();
  // Dereferenced without a test, so callers need the scene's board to exist by the time they ask
  // for it.
  return *board_;
}

// The result tells the routine whether the pause took hold. The state is remembered because
// Playing and AutoPlay both pause here and each must come back as itself.
bool ChordiaGamePlay::PauseForLoop() {
  if (currentState != GameState::Playing && currentState != GameState::AutoPlay) return false;
  beforeLoopPause_ = currentState;
  inLoopPause_ = true;
  currentState = GameState::Paused;
  return true;
}

void ChordiaGamePlay::EndLoopPause() {
  if (!inLoopPause_) return;
  inLoopPause_ = false;
  // If the state is no longer Paused, something else took over during the pause, such as a game
  // over, and that state is kept.
  if (currentState == GameState::Paused) currentState = beforeLoopPause_;
}

// Minimised or out of focus, the run and the song stop together; back again, a count-in lets
// the player find the board before both go on in step. A run that is not going on (before the
// start tile, after a game over, waiting for a continue) is left as it is.
void ChordiaGamePlay::OnApplicationPause(bool paused) {
  SetAway(kMinimised, paused);
}

void ChordiaGamePlay::OnApplicationFocus(bool focused) {
  SetAway(kUnfocused, !focused);
}

// Each reason is one bit of away_, so overlapping reasons do not cancel each other. Minimising
// gives 1 and losing focus as well gives 3; getting focus back leaves 1, which is still away, and
// only restoring the window reaches 0.
void ChordiaGamePlay::SetAway(unsigned reason, bool away) {
  const bool wasAway = away_ != 0;
  away_ = away ? (away_ | reason) : (away_ & ~reason);
  const bool isAway = away_ != 0;
  // Only the step from no reason to some reason, or back, has an effect. A second reason or a
  // repeated report changes the bits at most.
  if (isAway == wasAway) return;
  InGameUIController* board = &Board();
  if (isAway) {
    if (countIn_ != 0) {
      StopCoroutine(countIn_);  // away again during the count-in: it starts over on return
      countIn_ = 0;
    }
    // When the game goes away again during the count-in, the run is already held and currentState
    // is Paused. Reading the state once more would lose the one to return to, so resumeState_ is
    // kept.
    if (!IsHeldForPause()) {
      const GameState state = currentState;
      // The loop pause counts as running: it ends on its own and the run goes on. Any other
      // pause (the tutorial's closing stop) is not a run going on.
      if (state == GameState::Playing || state == GameState::AutoPlay ||
          (state == GameState::Paused && inLoopPause_)) {
        resumeState_ = state == GameState::AutoPlay ? GameState::AutoPlay : GameState::Playing;
        currentState = GameState::Paused;
        host::Log::Info("Run held while the game is away");
      }
    }
    // The song is held even when no run was going on; the branch at the end gives it back without
    // a count-in in that case.
    board->sound.HoldForPause();
    if (countInLabel != nullptr) countInLabel->gameObject().SetActive(false);
    return;
  }
  if (IsHeldForPause()) {
    // The count-in waits at least once before it ends, so its own reset of countIn_ to 0 cannot
    // come before the id is stored here.
    countIn_ = StartCoroutine(CountIn());
  } else {
    board->sound.ResumeAfterPause();
  }
}

void ChordiaGamePlay::ReleaseHold() {
  if (countIn_ != 0) {
    StopCoroutine(countIn_);
    countIn_ = 0;
  }
  // With all reasons cleared, a later report that the window is back finds no change from away to
  // present, and so starts no count-in.
  away_ = 0;
  // The state has to be restored before resumeState_ is cleared, since that field is both the mark
  // of a held run and the value to go back to.
  if (IsHeldForPause()) currentState = resumeState_;
  resumeState_ = GameState::Invalid;
  if (countInLabel != nullptr) countInLabel->gameObject().SetActive(false);
  // The song lets go of its hold too, or the next pause would find it still held and leave it
  // playing.
  Board().sound.ResumeAfterPause();
}

// Three waits of 1 s show 3, 2 and 1. The time passes in the same way without a label. The run
// counts as held throughout, so Update keeps it Paused until resumeState_ is cleared at the end.
host::Routine ChordiaGamePlay::CountIn() {
  for (int left = kCountInSeconds; left > 0; --left) {
    if (countInLabel != nullptr) {
      countInLabel->text = std::to_string(left);
      countInLabel->gameObject().SetActive(true);
    }
    co_await host::WaitForSeconds{1.0f};
  }
  if (countInLabel != nullptr) countInLabel->gameObject().SetActive(false);
  countIn_ = 0;
  // The state and the song are let go in the same step, with no wait in between, so the tiles and
  // the music go on together.
  currentState = resumeState_;
  resumeState_ = GameState::Invalid;
  Board().sound.ResumeAfterPause();
  host::Log::Info("Run goes on after the count-in");
}

// Gives 0 when there is no song, no profile or no record yet. CanContinue then works with a
// threshold of 0, which a score of 0 already meets.
int ChordiaGamePlay::BestScoreOfCurrentSong() const {
  auto song = CurrentSong();
  if (!song) return 0;
  PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  if (player == nullptr) return 0;
  auto it = player->song_data.find(song->id);
  return it == player->song_data.end() ? 0 : it->second.score;
}

void ChordiaGamePlay::PrepareNewGame() {
  ResetGame();
  // Six entries are placed in advance; during play ApplyBoardFrame adds one for each recycled row.
  // A level with fewer than six entries simply runs on into its next loop.
  for (int i = 0; i < 6; ++i) GenerateNextTile2();
}

void ChordiaGamePlay::ResetGame() {
  // Pays out diamonds of a run that was left before its game over event. After a normal end
  // nothing is pending and the call does nothing.
  GrantPendingRewards();
  for (RecordView* row : {recordviewStars, recordviewCrowns}) {
    if (row != nullptr && row->gameObject().activeSelf()) {
      row->ShowNumRecord(0, true);
      row->SetVisible(false, 0.0f);
    }
  }
  numContinue = 0;
  diamondDropped = 0;
  if (bgAnimator) bgAnimator(TRIGGER_NORMAL);
  if (particles) {
    // A new run starts without the last one's particles.
    for (const char* effect : {"bubble", "stardust", "snow", "starfly"}) {
      // The effect is hidden and stopped, then shown again but still stopped, ready for the next
      // award to start it.
      particles(effect, false, false, -1);
      particles(effect, true, false, -1);
    }
  }
  if (infoTile != nullptr) {
    if (TessaroGameplayData::Instance().IsChallengeMode()) {
      infoTile->SetScoreInfo();
    } else {
      auto song = CurrentSong();
      infoTile->SetSongInfo(song ? song->songName : std::string(), BestScoreOfCurrentSong());
    }
  }
  // Must be 0 before the first GenerateNextTile2, which derives both the level entry and the loop
  // from this count.
  numTileGenerated = 0;
  if (lbScoreDisplay != nullptr) {
    lbScoreDisplay->gameObject().SetActive(true);
    lbScoreDisplay->text = "0";
  }
  // Listening is switched off by every reset, so ListenThisSong() has to be called after the reset
  // and before OnStartGame, which reads the flag.
  isListenThisSong = false;
  Counter::Clear();
  Board().ResetForNewGame();
  if (tilesContainer != nullptr) tilesContainer->SetActive(true);
}

// The result differs from both of the last two columns, and two of the four are always free, so a
// fitting one exists. With last 0 and the one before 1, a first draw of 1 is refused; an offset of
// 2 from the last column then gives 2, which is accepted.
int ChordiaGamePlay::RandomColumn() const {
  int r = GameRandom::Range(0, TILE_COLUMN);
  while (r == lastGeneratedTileColumn || r == last2GeneratedTileColumn) {
    r = (lastGeneratedTileColumn + GameRandom::Range(1, TILE_COLUMN - 1)) % TILE_COLUMN;
  }
  return r;
}

// Tiles around a Dual_Single follow a fixed pattern and the others are drawn at random. The modulo
// wraps at the right edge: after column 3, one step over is (3 + 1) % 4 = 0. Each call moves the
// history on, so it must be called once per tile and in stream order.
int ChordiaGamePlay::NextColumn(int n, NoteDataType c, bool hasPrevious, NoteDataType p) {
  int column = 0;
  if (n == 0) {
    column = 0;
  } else if (hasPrevious && p == NoteDataType::Dual_Multi) {
    if (c == NoteDataType::Dual_Single) {
      // A Dual_Single after a Dual_Multi normally jumps two columns and records its index. If the
      // last such jump was at the entry just before, it moves only one. With the last jump at 4,
      // entry 5 moves one column, while entry 9 jumps two, for example from 1 to 3, and stores 9.
      if (n - lastDualTileIndex <= 1) {
        column = (lastGeneratedTileColumn + 1) % TILE_COLUMN;
      } else {
        lastDualTileIndex = n;
        column = (lastGeneratedTileColumn + 2) % TILE_COLUMN;
      }
    } else {
      column = RandomColumn();
    }
  } else if (c == NoteDataType::Dual_Single || (hasPrevious && p == NoteDataType::Dual_Single)) {
    column = (lastGeneratedTileColumn + 1) % TILE_COLUMN;
  } else {
    column = RandomColumn();
  }
  // The older entry is overwritten first; the other way round both would hold the new column.
  last2GeneratedTileColumn = lastGeneratedTileColumn;
  lastGeneratedTileColumn = column;
  return column;
}

// Places the next entry of a level that repeats without end. The running count gives the entry and
// the loop: with 100 notes, count 205 is entry 5 of loop 2.
void ChordiaGamePlay::GenerateNextTile2() {
  auto& notes = TessaroGameplayData::Instance().notesData;
  // Without notes there is nothing to place, and the division by the number of notes below would
  // be by zero.
  if (notes.empty()) return;
  if (numTileGenerated < 0) numTileGenerated = 0;
  const int n = numTileGenerated;
  const int L = static_cast<int>(notes.size());
  const int idx = n % L;
  const int loop = n / L;
  // A reference into the shared level data, not a copy: timeKeepSong is written back to the entry
  // and worked out anew on each loop.
  NoteData& e = notes[static_cast<std::size_t>(idx)];
  const NoteData& last = notes.back();
  const float distance = CurrentSongPace().beginDistanceBySecond;
  // All entries of one loop get the same start height, and each loop lies one level length plus
  // 2000 further up. With a last note at 60 s lasting 1 s and a distance of 500, loop 1 starts at
  // -1140 + 2000 + 62 * 500 = 31860.
  const float y = -1140.0f + static_cast<float>(loop) * 2000.0f +
                  static_cast<float>(loop) * (last.timeAppear + last.duration + 1.0f) * distance;

  InGameUIController* board = &Board();
  float nextTime = 0.0f;
  if (idx + 1 < L) {
    nextTime = notes[static_cast<std::size_t>(idx + 1)].timeAppear;
  } else {
    // The last entry has no successor, so it keeps the song going until the clip ends. Without a
    // clip the difference below becomes 0.
    nextTime =
        board->sound.audio1 != nullptr ? board->sound.audio1->GetCurrentClipTime() : e.timeAppear;
  }
  e.timeKeepSong = nextTime - e.timeAppear;

  // For the first entry, whatever note the board still reports as its last is ignored.
  NoteSimple* previous = n == 0 ? nullptr : board->GetLastNoteGenerate();
  const NoteDataType previousType = previous != nullptr && previous->data != nullptr
                                        ? previous->data->type
                                        : NoteDataType::Single;
  const int column =
      NextColumn(n, e.type, previous != nullptr && previous->data != nullptr, previousType);
  board->CreateNewNote(e, {dafaultspawnPos.x, y, dafaultspawnPos.z}, loop, idx, column);
  ++numTileGenerated;
}

void ChordiaGamePlay::OnStartGame() {
  if (isListenThisSong) {
    if (lbScoreDisplay != nullptr && lbScoreDisplay->gameObject().activeSelf()) {
      lbScoreDisplay->gameObject().SetActive(false);
    }
    SetAutoPlayUI();
    currentState = GameState::AutoPlay;
  } else {
    currentState = GameState::Playing;
  }
  host::Log::Info("Run going");
  // ResetGame shows this container and the start of the run hides it.
  if (tilesContainer != nullptr) tilesContainer->SetActive(false);
}

void ChordiaGamePlay::SetAutoPlayUI() {
  if (particles) {
    particles("bubble", true, false, 50);
    particles("stardust", true, false, -1);
    particles("snow", true, true, -1);
  }
  if (bgAnimator) bgAnimator(TRIGGER_SECOND_CROWN);
}

void ChordiaGamePlay::IncreaseAndShowScore(int mode, int score) {
  // A listening run earns nothing, so neither the score nor the rating counts change.
  if (isListenThisSong) return;
  const GameConfigModel& config = GameplayConfig();
  const TileRules::RatingPoints points{config.SCORE_PERFECT, config.SCORE_GOOD, config.SCORE_BAD};
  const int total = Counter::Count(Counter::KeyScore, TileRules::Points(mode, score, points));
  // A mode outside these three ratings still adds its points above but raises none of the counts.
  switch (mode) {
    case PressRating::Perfect:
      ++Counter::pefect;
      break;
    case PressRating::Good:
      ++Counter::good;
      break;
    case PressRating::Bad:
      ++Counter::bad;
      break;
    default:
      break;
  }
  if (lbScoreDisplay != nullptr) {
    lbScoreDisplay->text = std::to_string(total);
    // A short pulse of the label.
    lbScoreDisplay->gameObject().localScale = {kPulseScale, kPulseScale, 1.0f};
    // The label has just been set to full size and Update brings it back down. A press during a
    // running pulse starts it over.
    scorePulse_.Start(kPulseScale, 1.0f, kPulseSeconds);
  }
}

void ChordiaGamePlay::EffectStar() {
  ShowRecordProgress(TessaroGameplayData::Instance().Star());
}

// Awards 1 to 3 are stars and 4 and 5 are crowns, each group with its own row. Award 5 therefore
// shows the crown row with 5 - 3 = 2.
void ChordiaGamePlay::ShowRecordProgress(int stars) {
  switch (stars) {
    case 1:
      if (bgAnimator) bgAnimator(TRIGGER_FIRST_STAR);
      if (particles) particles("snow", true, true, -1);
      break;
    case 2:
      if (particles) particles("bubble", true, false, 10);
      break;
    case 3:
      if (particles) particles("bubble", true, false, 100);
      break;
    case 4:
      if (bgAnimator) bgAnimator(TRIGGER_FIRST_CROWN);
      if (particles) {
        particles("snow", false, false, -1);
        particles("starfly", true, true, -1);
      }
      break;
    case 5:
      if (bgAnimator) bgAnimator(TRIGGER_SECOND_CROWN);
      if (particles) particles("snow", true, true, -1);
      break;
    default:
      break;
  }
  RecordView* row = stars <= 3 ? recordviewStars : recordviewCrowns;
  if (row != nullptr) {
    row->SetVisible(true, kAwardFade);
    row->ShowNumRecord(stars <= 3 ? stars : stars - 3, true);
  }
  // A newer award restarts the wait, so its rows are shown for the whole time.
  awardRowsHideIn_ = kAwardRowsShown;
  // These two awards complete their rows, so they also get the sound and the banner.
  if (stars == 3 || stars == 5) {
    if (AudioEffectManager::HasInstance()) AudioEffectManager::Instance()->PlayEndLess();
    if (endlessLabel != nullptr) {
      // The localisation table answers the key itself when it has no text for it.
      endlessLabel->text = host::Localization::Instance().Get(stars == 3 ? "146" : "175");
      endlessLabel->gameObject().SetActive(true);
      endlessHideIn_ = kEndlessShown;
    }
  }
}

void ChordiaGamePlay::ProcessBonusTile(NoteBonus* tile) {
  if (tile == nullptr) return;
  switch (tile->bonusType) {
    case BonusType::Diamond:
      // Adding diamonds saves the profile: that waits for the end of the run, not a frame of play.
      ++pendingDiamonds_;
      break;
    case BonusType::Life:
      // A life is added to the profile at once, unlike the diamonds, which are only counted here.
      PlayerDataService::Instance().AddLife(1);
      break;
  }
}

void ChordiaGamePlay::GrantPendingRewards() {
  if (pendingDiamonds_ == 0) return;
  const int diamonds = pendingDiamonds_;
  // Set to 0 before the grant, so a further call, from the game over event or from a reset, cannot
  // pay the same diamonds twice.
  pendingDiamonds_ = 0;
  PlayerDataService::Instance().AddRuby(diamonds);
}

// A missed tile takes precedence: loops ended and rows recycled in the same frame are dropped,
// because the run is over.
void ChordiaGamePlay::ApplyBoardFrame(const BoardFrameReport& report) {
  if (report.missedTile != nullptr) {
    ChangeStatusToGameOver();
    Board().StartGameOverByMissing(report.missedTile);
    return;
  }
  for (int i = 0; i < report.loopsEnded; ++i) StartCoroutine(LoopPauseRoutine());
  for (int i = 0; i < report.rowsRecycled; ++i) GenerateNextTile2();
}

host::Routine ChordiaGamePlay::LoopPauseRoutine() {
  co_await host::WaitForSeconds{0.1f};
  // The run may have stopped during the 0.1 s wait. The board is then told at once that the pause
  // is over; otherwise it hears so after the full pause. Either way it gets the call.
  if (!PauseForLoop()) {
    if (board_ != nullptr) board_->LoopPauseOver();
    co_return;
  }
  co_await host::WaitForSeconds{2.5f};
  EndLoopPause();
  if (board_ != nullptr) board_->LoopPauseOver();
}

void ChordiaGamePlay::ChangeStatusToGameOver() {
  Board().StopTouches();
  currentState = GameState::GameOver;
}

void ChordiaGamePlay::ProcessGameOverEvent() {
  GrantPendingRewards();
  host::Log::Info("Run over with score " + std::to_string(Counter::GetQuantity(Counter::KeyScore)) +
                  " after " + std::to_string(TessaroGameplayData::Instance().inGamePointPress) +
                  " presses");
  // Listeners may add or remove listeners while being told.
  const auto listeners = OnGameOver;
  // Walks the copy, so a listener that changes OnGameOver does not disturb this loop; its change
  // counts from the next event on.
  for (const auto& listener : listeners) {
    if (listener) listener();
  }
  // Set after the listeners have run, so the state is GameOver here whatever they did to it.
  currentState = GameState::GameOver;
}

bool ChordiaGamePlay::CanContinue() {
  if (currentState == GameState::AutoPlay) return false;
  const GameConfigModel& config = GameplayConfig();
  // Without a list of values, a fixed number of continues applies. With one, each continue has its
  // own share of the best score to reach, and the length of the list is the limit. For a best of
  // 1000 and values 0.5 and 0.8, the first needs 500 points, the second 800, and a third is
  // refused.
  if (!config.valueContinue) return numContinue < config.maxContinuePerGame;
  // Adding 0 leaves the total as it is and returns it.
  const int s = Counter::Count(Counter::KeyScore, 0);
  host::Log::Info("_score " + std::to_string(s));
  const int best = BestScoreOfCurrentSong();
  const std::vector<float>& values = *config.valueContinue;
  return numContinue < static_cast<int>(values.size()) &&
         static_cast<float>(best) * values[static_cast<std::size_t>(numContinue)] <=
             static_cast<float>(s);
}

// The starting price is raised to the number of the coming continue: a price of 3 gives 3, 9, then
// 27. It has to be asked before ContinueGame, which raises numContinue.
int ChordiaGamePlay::GetPriceForContinuePlaying() const {
  const float price = std::pow(static_cast<float>(GameplayConfig().startingPriceToContinue),
                               static_cast<float>(numContinue + 1));
  return static_cast<int>(price);
}

void ChordiaGamePlay::ContinueGame(bool afterPausing) {
  // Going on after a pause uses up no continue, so the price and the limit stay where they were.
  if (!afterPausing) ++numContinue;
  Board().ClearMissedMarker();  // the run goes on from the missed tile
  Board().sound.OnContinue();
  StartCoroutine(C_RoutineContinueGame());
}

host::Routine ChordiaGamePlay::C_RoutineContinueGame() {
  // The state changes only after this half second; the missed marker and the sound have been dealt
  // with before it.
  co_await host::WaitForSeconds{0.5f};
  currentState = GameState::Continue;
}

void ChordiaGamePlay::GMSetGameSpeed(float newSpeed) {
  host::Log::Info("Current game speed changed into: " + std::to_string(newSpeed));
}

void ChordiaGamePlay::GMSetAutoPlay(bool shouldAutoPlay) {
  GameConsts::isPlayAuto = shouldAutoPlay;
  host::Log::Info(std::string("Game auto play changed into ") +
                  (shouldAutoPlay ? "True" : "False"));
}

void ChordiaGamePlay::GMPauseGame() {
  // Acts on the controller registered by Start and does nothing when there is none. Outside a loop
  // pause, SetAway does not take this Paused state for a run going on, so it puts no hold on it.
  if (m_Instance != nullptr) m_Instance->currentState = GameState::Paused;
}

void ChordiaGamePlay::GMContinueGame() {
  if (m_Instance != nullptr) m_Instance->currentState = GameState::Continue;
}
