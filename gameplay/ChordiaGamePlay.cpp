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
#include "player/GameConsts.hpp"
#include "player/PlayerDataService.hpp"

ChordiaGamePlay::~ChordiaGamePlay() {
  if (m_Instance == this) m_Instance = nullptr;
}

void ChordiaGamePlay::Start() {
  if (isInit) return;  // a run may have been started before the first frame
  m_Instance = this;
  InGameUIController::Instance()->Setup(this);
  isInit = true;
}

void ChordiaGamePlay::Update() {
  InGameUIController* board = InGameUIController::Instance();
  board->OnProcessInputControl();
  if (currentState == GameState::Playing || currentState == GameState::AutoPlay) {
    board->ProcessUpdate();
  }
}

void ChordiaGamePlay::OnApplicationPause(bool paused) {
  if (paused) {
    currentState = GameState::Paused;
  } else {
    ContinueGame(true);
  }
}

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
  for (int i = 0; i < 6; ++i) GenerateNextTile2();
}

void ChordiaGamePlay::ResetGame() {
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
    for (const char* effect : {"bubble", "stardust", "snow", "starfly"})
      particles(effect, true, -1);
  }
  if (infoTile != nullptr) {
    if (TessaroGameplayData::Instance().IsChallengeMode()) {
      infoTile->SetScoreInfo();
    } else {
      auto song = CurrentSong();
      infoTile->SetSongInfo(song ? song->songName : std::string(), BestScoreOfCurrentSong());
    }
  }
  numTileGenerated = 0;
  if (lbScoreDisplay != nullptr) {
    lbScoreDisplay->gameObject().SetActive(true);
    lbScoreDisplay->text = "0";
  }
  isListenThisSong = false;
  Counter::Clear();
  InGameUIController::Instance()->ResetForNewGame();
  if (tilesContainer != nullptr) tilesContainer->SetActive(true);
}

int ChordiaGamePlay::RandomColumn() const {
  int r = GameRandom::Range(0, TILE_COLUMN);
  while (r == lastGeneratedTileColumn || r == last2GeneratedTileColumn) {
    r = (lastGeneratedTileColumn + GameRandom::Range(1, TILE_COLUMN - 1)) % TILE_COLUMN;
  }
  return r;
}

int ChordiaGamePlay::NextColumn(int n, NoteDataType c, bool hasPrevious, NoteDataType p) {
  int column = 0;
  if (n == 0) {
    column = 0;
  } else if (hasPrevious && p == NoteDataType::Dual_Multi) {
    if (c == NoteDataType::Dual_Single) {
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
  last2GeneratedTileColumn = lastGeneratedTileColumn;
  lastGeneratedTileColumn = column;
  return column;
}

void ChordiaGamePlay::GenerateNextTile2() {
  auto& notes = TessaroGameplayData::Instance().notesData;
  if (notes.empty()) return;
  if (numTileGenerated < 0) numTileGenerated = 0;
  const int n = numTileGenerated;
  const int L = static_cast<int>(notes.size());
  const int idx = n % L;
  const int loop = n / L;
  NoteData& e = notes[static_cast<std::size_t>(idx)];
  const NoteData& last = notes.back();
  const float distance = CurrentSongPace().beginDistanceBySecond;
  const float y = -1140.0f + static_cast<float>(loop) * 2000.0f +
                  static_cast<float>(loop) * (last.timeAppear + last.duration + 1.0f) * distance;

  InGameUIController* board = InGameUIController::Instance();
  float nextTime = 0.0f;
  if (idx + 1 < L) {
    nextTime = notes[static_cast<std::size_t>(idx + 1)].timeAppear;
  } else {
    nextTime =
        board->sound.audio1 != nullptr ? board->sound.audio1->GetCurrentClipTime() : e.timeAppear;
  }
  e.timeKeepSong = nextTime - e.timeAppear;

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
  if (tilesContainer != nullptr) tilesContainer->SetActive(false);
}

void ChordiaGamePlay::SetAutoPlayUI() {
  if (particles) {
    particles("bubble", true, 50);
    particles("stardust", true, -1);
    particles("snow", true, -1);
  }
  if (bgAnimator) bgAnimator(TRIGGER_SECOND_CROWN);
}

void ChordiaGamePlay::IncreaseAndShowScore(int mode, int score) {
  if (isListenThisSong) return;
  const GameConfigModel& config = GameplayConfig();
  int total = 0;
  switch (mode) {
    case PressRating::Perfect:
      ++Counter::pefect;
      total = Counter::Count(Counter::KeyScore, config.SCORE_PERFECT);
      break;
    case PressRating::Good:
      ++Counter::good;
      total = Counter::Count(Counter::KeyScore, config.SCORE_GOOD);
      break;
    case PressRating::Bad:
      ++Counter::bad;
      total = Counter::Count(Counter::KeyScore, config.SCORE_BAD);
      break;
    default:
      total = Counter::Count(Counter::KeyScore, score);
      break;
  }
  if (lbScoreDisplay != nullptr) {
    lbScoreDisplay->text = std::to_string(total);
    // A short pulse of the label.
    host::GameObject* label = &lbScoreDisplay->gameObject();
    label->localScale = {1.25f, 1.25f, 1.0f};
    host::Tweens().Scale(label, host::Vec3::One(), 0.15f).SetLink(label);
  }
}

void ChordiaGamePlay::EffectStar() {
  ShowRecordProgress(TessaroGameplayData::Instance().Star());
}

void ChordiaGamePlay::ShowRecordProgress(int stars) {
  switch (stars) {
    case 1:
      if (bgAnimator) bgAnimator(TRIGGER_FIRST_STAR);
      if (particles) particles("snow", true, -1);
      break;
    case 2:
      if (particles) particles("bubble", true, 10);
      break;
    case 3:
      if (particles) particles("bubble", true, 100);
      break;
    case 4:
      if (bgAnimator) bgAnimator(TRIGGER_FIRST_CROWN);
      if (particles) {
        particles("snow", false, -1);
        particles("starfly", true, -1);
      }
      break;
    case 5:
      if (bgAnimator) bgAnimator(TRIGGER_SECOND_CROWN);
      if (particles) particles("snow", true, -1);
      break;
    default:
      break;
  }
  RecordView* row = stars <= 3 ? recordviewStars : recordviewCrowns;
  if (row != nullptr) {
    row->SetVisible(true, 0.25f);
    row->ShowNumRecord(stars <= 3 ? stars : stars - 3, true);
  }
  const int token = ++showToken_;
  host::Tweens()
      .DelayedCall(1.25f,
                   [this, token] {
                     if (token != showToken_) return;  // a newer award is showing
                     if (recordviewStars != nullptr) recordviewStars->SetVisible(false, 0.25f);
                     if (recordviewCrowns != nullptr) recordviewCrowns->SetVisible(false, 0.25f);
                   })
      .SetLink(&gameObject());
  if (stars == 3 || stars == 5) {
    if (AudioEffectManager::HasInstance()) AudioEffectManager::Instance()->PlayEndLess();
    if (endlessLabel != nullptr) {
      endlessLabel->text = stars == 3 ? "146" : "175";
      if (EndlessText) endlessLabel->text = EndlessText(endlessLabel->text);
      endlessLabel->gameObject().SetActive(true);
      StartCoroutine(HideEndlessLater());
    }
  }
}

host::Routine ChordiaGamePlay::HideEndlessLater() {
  co_await host::WaitForSeconds{3.0f};
  if (endlessLabel != nullptr) endlessLabel->gameObject().SetActive(false);
}

void ChordiaGamePlay::ProcessBonusTile(NoteBonus* tile) {
  if (tile == nullptr) return;
  switch (tile->bonusType) {
    case BonusType::Diamond:
      PlayerDataService::Instance().AddRuby(1);
      break;
    case BonusType::Life:
      PlayerDataService::Instance().AddLife(1);
      break;
  }
}

void ChordiaGamePlay::ChangeStatusToGameOver() {
  InGameUIController::Instance()->canTouch = false;
  currentState = GameState::GameOver;
}

void ChordiaGamePlay::ProcessGameOverEvent() {
  host::Log::Info("Run over with score " + std::to_string(Counter::GetQuantity(Counter::KeyScore)) +
                  " after " + std::to_string(TessaroGameplayData::Instance().inGamePointPress) +
                  " presses");
  // Listeners may add or remove listeners while being told.
  const auto listeners = OnGameOver;
  for (const auto& listener : listeners) {
    if (listener) listener();
  }
  currentState = GameState::GameOver;
}

bool ChordiaGamePlay::CanContinue() {
  if (currentState == GameState::AutoPlay) return false;
  const GameConfigModel& config = GameplayConfig();
  if (!config.valueContinue) return numContinue < config.maxContinuePerGame;
  const int s = Counter::Count(Counter::KeyScore, 0);
  host::Log::Info("_score " + std::to_string(s));
  const int best = BestScoreOfCurrentSong();
  const std::vector<float>& values = *config.valueContinue;
  return numContinue < static_cast<int>(values.size()) &&
         static_cast<float>(best) * values[static_cast<std::size_t>(numContinue)] <=
             static_cast<float>(s);
}

int ChordiaGamePlay::GetPriceForContinuePlaying() const {
  const float price = std::pow(static_cast<float>(GameplayConfig().startingPriceToContinue),
                               static_cast<float>(numContinue + 1));
  return static_cast<int>(price);
}

void ChordiaGamePlay::ContinueGame(bool afterPausing) {
  if (!afterPausing) ++numContinue;
  StartCoroutine(C_RoutineContinueGame());
}

host::Routine ChordiaGamePlay::C_RoutineContinueGame() {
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
  if (m_Instance != nullptr) m_Instance->currentState = GameState::Paused;
}

void ChordiaGamePlay::GMContinueGame() {
  if (m_Instance != nullptr) m_Instance->currentState = GameState::Continue;
}
