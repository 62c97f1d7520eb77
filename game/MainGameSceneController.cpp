// The game screen: loading states, run start and end, continue offer, pause menu.
#include "game/MainGameSceneController.hpp"

#include <algorithm>
#include <filesystem>

#include "analytics/AnalyticsHelper.hpp"
#include "game/BoardStart.hpp"
#include "game/ContinuePopUpController.hpp"
#include "game/GameTexts.hpp"
#include "game/PauseOverlay.hpp"
#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/core/Settings.hpp"
#include "host/input/Input.hpp"
#include "host/net/UrlPolicy.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISprite.hpp"
#include "loader/LevelAnalyzerSongAnalyzer.hpp"
#include "loader/LevelLoader.hpp"
#include "menus/SceneManager.hpp"
#include "music/OwnMusicAnalyzer.hpp"
#include "music/OwnMusicLibrary.hpp"
#include "online/GlobalService.hpp"
#include "progression/LivesManager.hpp"

namespace {

// Songs without note data are analysed from their audio; the analysers outlive every screen,
// since a loader may poll them until its last frame.
LevelAnalyzerSongAnalyzer& CatalogueAnalysis() {
  static LevelAnalyzerSongAnalyzer analysis;
  return analysis;
}
OwnMusicAnalyzer& OwnAnalysis() {
  static OwnMusicAnalyzer analysis;
  return analysis;
}

}  // namespace

namespace {

using host::Color;
using host::GameObject;
using host::Label;
using host::UISprite;
using host::Vec2;
using host::ui::Create;

// Takes one song from loading to its result. Showing the screen subscribes to the loader, makes
// sure the board exists, then continues the held run, replays the level already loaded, or
// downloads it; a parsed level leads to StartNewGame. currentState picks what RefreshUI shows and
// whether a pause is possible, so changes go through ChangeState. listening_ is true while the
// screen is shown and decides whether a game over is heard and whether a delayed hide of the board
// still applies. LeaveRun silences a run without touching currentState, so restarting needs a
// state change first.
constexpr Color kInk{0.93f, 0.94f, 0.98f, 1.0f};
constexpr Color kDim{0.65f, 0.68f, 0.78f, 1.0f};

// The Button goes on the same object as its face, with the caption as a child, so switching that
// one object off in RefreshUI removes the whole button.
host::Button* PillButton(GameObject* parent, const char* name, const char* caption, Vec2 pos,
                         Color colour) {
  auto* face = Create<UISprite>(parent, name);
  face->size = {200, 72};
  // A radius of 36 is half the height of 72, which makes the ends full half circles.
  face->SetRounded(colour, 36);
  face->gameObject().localPosition = {pos.x, pos.y, 0};
  Label* label = Label::Make(&face->gameObject(), "Label", {0, 0}, 30, {190, 60}, Color::White());
  label->SetText(caption);
  label->wrap = false;
  return face->gameObject().AddComponent<host::Button>();
}

}  // namespace

host::SceneController* MainGameSceneController::Build(GameObject& root) {
  auto* c = root.AddComponent<MainGameSceneController>();

  // The loading screen covers the board until the run starts.
  auto* panel = Create<UISprite>(&root, "LoadingPanel");
  panel->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
  panel->SetGradient({0.10f, 0.12f, 0.24f, 1.0f}, {0.03f, 0.04f, 0.10f, 1.0f});
  c->loadingPanel = &panel->gameObject();
  GameObject* p = c->loadingPanel;

  c->lbSongTitle = Label::Make(p, "SongTitle", {0, 160}, 44, {500, 60}, kInk);
  c->lbSongTitle->wrap = false;
  c->lbMessage = Label::Make(p, "Message", {0, 40}, 30, {480, 90}, kInk);
  auto* bar = Create<host::ProgressBar>(p, "Progress");
  bar->size = {420, 18};
  bar->cornerRadius = 9;
  bar->gameObject().localPosition = {0, -30, 0};
  c->progressbar = bar;
  Label* status = Label::Make(p, "Status", {0, -70}, 22, {480, 36}, kDim);
  c->lbTip = Label::Make(p, "Tip", {0, -330}, 24, {460, 80}, kDim);

  c->backButton = PillButton(p, "Back", "Back", {-115, -170}, {0.55f, 0.57f, 0.64f, 1});
  c->retryButton = PillButton(p, "Retry", "Retry", {115, -170}, {0.25f, 0.62f, 0.95f, 1});
  c->backButton->onClick.Add([c] { c->OnHomeButtonClicked(); });
  c->retryButton->onClick.Add([c] { c->OnRetryButtonClicked(); });

  c->pauseOverlay = PauseOverlay::Build(root);
  c->pauseOverlay->onResume.Add([c] { c->ResumeRun(); });
  c->pauseOverlay->onRestart.Add([c] { c->RestartRun(); });
  c->pauseOverlay->onMenu.Add([c] { c->QuitRun(); });

  // The level loader lives beside the screen and is active only while it loads.
  c->loaderObject_ = host::CurrentWorld().CreateObject("LevelLoader");
  c->levelLoader = c->loaderObject_->AddComponent<LevelLoader>();
  c->levelLoader->lblMessage = status;
  c->levelLoader->songAnalyzer = &CatalogueAnalysis();
  c->loaderObject_->SetActive(false);
  c->RefreshUI();
  return c;
}

void MainGameSceneController::Register(std::function<void(MainGameSceneController&)> onBuilt) {
  GameTexts::Install();
  auto& stack = host::SceneStack::Instance();
  stack.Register(GetName(Scenes::MainGame), host::SceneKind::Screen,
                 [onBuilt = std::move(onBuilt)](GameObject& root) -> host::SceneController* {
                   auto* scene = static_cast<MainGameSceneController*>(Build(root));
                   if (onBuilt) onBuilt(*scene);
                   return scene;
                 });
  stack.Register(GetName(Scenes::ContinuePopup), host::SceneKind::Popup,
                 ContinuePopUpController::Build);
}

// Takes the command as std::string or as const char*, which is what a plain string literal becomes
// inside std::any. The pointer form of any_cast gives null on another type instead of throwing, so
// any other or empty data leaves no command, and OnShown then downloads.
void MainGameSceneController::OnSet(const std::any& data) {
  command.clear();
  if (const auto* text = std::any_cast<std::string>(&data)) command = *text;
  if (const auto* text = std::any_cast<const char*>(&data)) command = *text;
}

void MainGameSceneController::OnShown() {
  Listen(true);
  EnsureBoard();
  SetBoardShown(true);
  // The run's mode from the one asked for, and the tutorial's set-up: the board does both when
  // it is shown (SetTutorial with them); asking again for the mode changes nothing.
  board_.board->ChooseGameMode();
  const std::string asked = command;
  command.clear();
  // The argument is acted on once the screen is up, so a replay does not load the song again
  // (and take a second life when that load finishes).
  if (asked == "continue" && currentState == UIState::TransitioningToGamePlay && HasBoard()) {
    ContinueGame(true);
    return;
  }
  if (asked == "replay" && LevelReadyForCurrentSong()) {
    ChangeState(UIState::Initialized);
    StartNewGame();
    return;
  }
  DropLeftRun();
  ChangeState(UIState::Initialized);
  loaderObject_->SetActive(true);
  DownloadAndParseLevel();
}

void MainGameSceneController::OnHidden() {
  Listen(false);
  ownSound_.reset();  // left while its sound was made: the render stops, nothing is kept
  if (pauseOverlay != nullptr) pauseOverlay->Hide();
  LeaveRun();
  // Hidden from inside the board's own game-over step: the board goes away after that frame.
  host::Tweens()
      .DelayedCall(0.0f, [this] { SetBoardShown(false); })
      .SetUpdate(true)
      .SetLink(board_.root);
}

// Drops the three loader subscriptions by their stored ids, then adds them again when `on` is
// true. The ids go back to 0 after removal, so a stale id is not used in a later call.
void MainGameSceneController::Listen(bool on) {
  // Earlier subscriptions go first, so a screen shown twice without being hidden in between
  // still hears each event once.
  if (levelLoader != nullptr) {
    levelLoader->OnSongParsed.Remove(parsedId_);
    levelLoader->OnDownloadSongError.Remove(errorId_);
    levelLoader->OnDownloadSongProgress.Remove(progressId_);
    parsedId_ = errorId_ = progressId_ = 0;
    if (on) {
      parsedId_ = levelLoader->OnSongParsed.Add([this](bool ok) { OnSongParsed(ok); });
      errorId_ = levelLoader->OnDownloadSongError.Add(
          [this](const std::string& error) { OnSongDownloadError(error); });
      progressId_ =
          levelLoader->OnDownloadSongProgress.Add([this](float v) { OnSongDownloading(v); });
    }
  }
  // Set even without a loader, since the game-over listener and the delayed hide of the board
  // depend on this flag and not on the loader.
  listening_ = on;
}

// The board is built once and reused by later runs. The early return also keeps the game-over
// listener from being added a second time, which would handle one lost run twice.
void MainGameSceneController::EnsureBoard() {
  if (HasBoard()) return;
  board_ = BoardStart::Build();
  gamelogic = board_.stream;
  // The stream's listener list has no removal: the screen listens while it is shown.
  gamelogic->OnGameOver.push_back([this] {
    if (listening_) OnGameOver();
  });
}

void MainGameSceneController::SetBoardShown(bool shown) {
  if (board_.root == nullptr) return;
  // Not while the screen is shown again before the deferred hide ran.
  if (!shown && listening_) return;
  board_.root->SetActive(shown);
}

// Compares the shared pointers, not the songs' contents: the same song held in another item object
// counts as not loaded and is downloaded again. The null check matters because two null pointers
// would otherwise compare equal.
bool MainGameSceneController::LevelReadyForCurrentSong() const {
  return HasBoard() && loadedSong_ != nullptr &&
         loadedSong_ == GlobalService::Instance()->CurrentSongPlay() &&
         !TessaroGameplayData::Instance().notesData.empty();
}

void MainGameSceneController::DownloadAndParseLevel() {
  ChangeState(UIState::Downloading);
  if (progressbar != nullptr) progressbar->SetValue(0.0f);
  if (lbTip != nullptr) {
    lbTip->SetKey(localTips[static_cast<std::size_t>(tipIndex_ % 3)]);
    ++tipIndex_;
  }
  auto song = GlobalService::Instance()->CurrentSongPlay();
  lbSongTitle->SetText(song ? song->songName : "");
  loadedSong_.reset();
  loaderObject_->SetActive(true);
  ownSound_.reset();  // a render for an earlier choice stops
  if (!PrepareLoaderFor(song.get())) return;
  levelLoader->DownLoadAndCacheSongData();
}

bool MainGameSceneController::PrepareLoaderFor(const ConfigSongDataItem* song) {
  if (song == nullptr || song->Category != OwnMusicLibrary::kCategory) {
    if (ownSetUp_) {
      levelLoader->localNoteFile.clear();
      levelLoader->localAudioFile.clear();
      levelLoader->songAnalyzer = &CatalogueAnalysis();
      ownSetUp_ = false;
    }
    return true;
  }
  ownSetUp_ = true;
  const std::filesystem::path file = song->urlAudioFile;
  levelLoader->songAnalyzer = &OwnAnalysis();
  levelLoader->localNoteFile.clear();
  levelLoader->localAudioFile = file;
  if (!OwnMusicLibrary::IsMidiFile(file)) return true;
  levelLoader->localNoteFile = file;
  if (const std::filesystem::path beside = OwnMusicLibrary::AudioBeside(file); !beside.empty()) {
    host::Log::Info("Playing the audio beside the note file: " + beside.string());
    levelLoader->localAudioFile = beside;
    return true;
  }
  ownSound_ = std::make_unique<MidiSound::Job>(file);
  if (ownSound_->Done()) return TakeOwnSound();
  host::Log::Info("Rendering the sound of " + file.string());
  StartCoroutine(C_MakeOwnSound());
  return false;
}

host::Routine MainGameSceneController::C_MakeOwnSound() {
  int shown = -1;
  while (ownSound_ != nullptr && !ownSound_->Done()) {
    const float progress = ownSound_->Progress();
    const int percent = static_cast<int>(progress * 100.0f);
    if (percent != shown) {
      shown = percent;
      if (progressbar != nullptr) progressbar->SetValue(progress);
      if (levelLoader->lblMessage != nullptr) {
        std::string text = host::Localization::Instance().Get("game_making_sound");
        if (const std::size_t at = text.find("{n}"); at != std::string::npos) {
          text.replace(at, 3, std::to_string(percent));
        }
        levelLoader->lblMessage->SetText(text);
      }
      if (percent % 10 == 0)
        host::Log::Info("Rendering the sound: " + std::to_string(percent) + "%");
    }
    co_await host::NextFrame{};
  }
  if (ownSound_ != nullptr && TakeOwnSound()) levelLoader->DownLoadAndCacheSongData();
}

bool MainGameSceneController::TakeOwnSound() {
  std::unique_ptr<MidiSound::Job> job = std::move(ownSound_);
  if (!job->Error().empty()) {
    host::Log::Error("The song's sound cannot be made: " + job->Error());
    ChangeState(UIState::DownloadError);
    if (levelLoader->lblMessage != nullptr) levelLoader->lblMessage->SetText(job->Error());
    return false;
  }
  host::Log::Info(job->FromCache()
                      ? "The song's sound comes from the cache: " + job->Sound().string()
                      : "The song's sound is rendered: " + job->Sound().string());
  levelLoader->localAudioFile = job->Sound();
  return true;
}

void MainGameSceneController::OnSongDownloading(float progress) {
  if (progressbar != nullptr) progressbar->SetValue(std::clamp(progress, 0.0f, 1.0f));
}

void MainGameSceneController::OnSongDownloadError(const std::string& error) {
  host::Log::Error("Song download failed with error: " + error);
  ChangeState(UIState::DownloadError);
}

void MainGameSceneController::OnSongParsed(bool /*ok*/) {
  // Set before the run starts, so that a later "replay" can recognise this song's level and skip
  // the download.
  loadedSong_ = GlobalService::Instance()->CurrentSongPlay();
  StartNewGame();
}

// The state check makes a second call during a run harmless: without it the player would lose
// another life and the run would start over.
void MainGameSceneController::StartNewGame() {
  if (currentState == UIState::TransitioningToGamePlay) return;
  EnsureBoard();
  if (TessaroGameplayData::Instance().gameMode != GameMode::TUTORIAL) {
    LivesManager::Instance()->ReduceLife();
  }
  auto song = GlobalService::Instance()->CurrentSongPlay();
  host::Log::Info("Song start: " + (song ? song->songName : std::string()));
  AnalyticsHelper::Instance()->LogSongStart(song ? song->songName : std::string());
  ChangeState(UIState::TransitioningToGamePlay);
  // Read again for each run, so a changed pause key takes effect from the next run, not in the
  // middle of one.
  pauseKeys_ = KeyBindings::Load();
  // Hidden here because RefreshUI returns early for the run state and would leave the panel
  // covering the board.
  if (loadingPanel != nullptr) loadingPanel->SetActive(false);
  if (pauseOverlay != nullptr) pauseOverlay->Hide();
  BoardStart::StartRun(board_);
  loaderObject_->SetActive(false);
  onRunStarted.Invoke();
}

void MainGameSceneController::ContinueGame(bool afterPause) {
  if (!HasBoard()) return;
  // Back from another screen the run was let go; it is the screen's run again.
  board_.board->gameStarted = true;
  board_.board->canTouch = true;
  gamelogic->ContinueGame(afterPause);
}

// The offer needs four things together: the song is not just being listened to, the stream still
// allows a continue, OFF_ADS_TUTORIAL is 1 (also its value when the key is absent), and the run is
// no challenge. Otherwise the result screen opens straight away.
void MainGameSceneController::OnGameOver() {
  const bool challenge = TessaroGameplayData::Instance().IsChallengeMode();
  const int offAdsTutorial = host::Settings::GetInt("OFF_ADS_TUTORIAL", 1);
  if (!gamelogic->isListenThisSong && gamelogic->CanContinue() && offAdsTutorial == 1 &&
      !challenge) {
    // The popup receives this controller as its data. gameStarted stays true meanwhile; EndGame
    // clears it if the run ends after all.
    SceneManager::Instance()->OpenPopup(Scenes::ContinuePopup, this);
    return;
  }
  board_.board->gameStarted = false;
  EndGame();
}

void MainGameSceneController::EndGame() {
  if (HasBoard()) board_.board->gameStarted = false;
  SceneManager::Instance()->OpenScene(Scenes::ResultUI, this);
}

void MainGameSceneController::OnRetryButtonClicked() {
  DownloadAndParseLevel();
}

void MainGameSceneController::OnHomeButtonClicked() {
  SceneManager::Instance()->OpenScene(Scenes::SongList);
}

// Setting currentState directly would leave the loading panel showing the previous state's message
// and buttons.
void MainGameSceneController::ChangeState(UIState state) {
  currentState = state;
  RefreshUI();
}

void MainGameSceneController::RefreshUI() {
  const char* message = nullptr;
  bool buttons = false;
  switch (currentState) {
    case UIState::Initialized:
    case UIState::Downloading: {
      // Only a song that really comes over the network is "downloading"; one already on this
      // machine (stored before, or read from the content pack) is being prepared.
      const auto song = GlobalService::Instance()->CurrentSongPlay();
      std::error_code ec;
      const bool onDisk =
          (song && std::filesystem::is_regular_file(song->GetLocalNoteDataPath(), ec)) ||
          host::net::UrlPolicy::ContentBase().starts_with("file:");
      message = onDisk ? kKeyParsing : kKeyDownloading;
      break;
    }
    case UIState::ParsingLevelData:
      message = kKeyParsing;
      break;
    case UIState::DownloadError:
    case UIState::ParseError:
      message = kKeyError;
      buttons = true;
      break;
    case UIState::TransitioningToGamePlay:
      return;
  }
  if (loadingPanel != nullptr) loadingPanel->SetActive(true);
  backButton->gameObject().SetActive(buttons);
  retryButton->gameObject().SetActive(buttons);
  progressbar->gameObject().SetActive(!buttons);
  lbMessage->SetKey(message);
}

void MainGameSceneController::OnEnableFS() {}

// ---- pause menu

bool MainGameSceneController::CanPause() const {
  // Also keeps the lines below from using a stream or board that has not been built yet.
  if (currentState != UIState::TransitioningToGamePlay || gamelogic == nullptr) return false;
  if (IsPaused()) return false;
  // A lost run waits for its offer or its result, not for a pause.
  const GameState state = gamelogic->currentState;
  // GameOver alone does not forbid a pause; it does so only together with touches being off.
  if (state == GameState::GameOver && !board_.board->canTouch) return false;
  // Nothing over the screen (the continue offer, a message).
  return host::SceneStack::Instance().popupCount() == 0;
}

// The overlay's visibility is the only record of a pause, so hiding it anywhere also ends the
// paused state as seen here.
bool MainGameSceneController::IsPaused() const {
  return pauseOverlay != nullptr && pauseOverlay->shown();
}

void MainGameSceneController::PauseRun() {
  if (!CanPause()) return;
  gamelogic->SetPausedByMenu(true);
  touchBeforePause_ = board_.board->canTouch;
  board_.board->canTouch = false;
  pauseOverlay->Show();
  // The tutorial's guided stops and counters belong to one pass: no Restart there.
  pauseOverlay->restartButton->gameObject().SetActive(!InTutorial());
  host::Log::Info("Run paused");
}

void MainGameSceneController::ResumeRun() {
  // Without this check a call outside a pause would put back a touch setting left over from an
  // earlier one.
  if (!IsPaused()) return;
  pauseOverlay->Hide();
  board_.board->canTouch = touchBeforePause_;
  gamelogic->SetPausedByMenu(false);
}

// Shared by hiding, restarting and quitting. It keeps currentState and the board's visibility as
// they are, so each caller deals with those itself.
void MainGameSceneController::LeaveRun() {
  if (!HasBoard()) return;
  gamelogic->ReleaseHold();
  board_.board->ForceStopSound();
  board_.board->gameStarted = false;
  board_.board->canTouch = false;
}

void MainGameSceneController::DropLeftRun() {
  if (!HasBoard()) return;
  // A run left while it went on (and not continued) is over once another level loads: its
  // tiles point into the level that loading replaces.
  const GameState state = gamelogic->currentState;
  if (state == GameState::Playing || state == GameState::AutoPlay || state == GameState::Paused) {
    gamelogic->currentState = GameState::Initialized;
    board_.board->RecycleTiles();
  }
}

bool MainGameSceneController::InTutorial() {
  return TessaroGameplayData::Instance().gameMode == GameMode::TUTORIAL;
}

void MainGameSceneController::RestartRun() {
  if (InTutorial()) {
    host::Log::Warning("Restart is not offered during the tutorial");
    return;
  }
  if (pauseOverlay != nullptr) pauseOverlay->Hide();
  LeaveRun();
  ChangeState(UIState::Initialized);
  StartNewGame();
}

void MainGameSceneController::QuitRun() {
  if (pauseOverlay != nullptr) pauseOverlay->Hide();
  LeaveRun();
  OnHomeButtonClicked();
}

void MainGameSceneController::OnKeyBack() {
  if (currentState != UIState::TransitioningToGamePlay) {
    OnHomeButtonClicked();
  } else if (IsPaused()) {
    ResumeRun();
  } else {
    // May do nothing: CanPause refuses while a popup is up or a lost run waits.
    PauseRun();
  }
}

void MainGameSceneController::Update() {
  if (host::Input::Covered()) return;  // the keys belong to the ad or pop-up on top
  // The player's own pause key or controller button too; the back key pauses through OnKeyBack.
  const bool boundPause = pauseKeys_.PausePressed() && !host::Input::BackKeyPressed();
  if (host::Input::GetKeyDownByScancode(kPauseScancode) ||
      host::Input::GetKeyDownByScancode(kPauseKeyScancode) || boundPause) {
    if (IsPaused()) {
      ResumeRun();
    } else {
      PauseRun();
    }
  }
}

void MainGameSceneController::OnApplicationPause(bool paused) {
  // Coming back does not resume the run; the player does that from the menu.
  if (paused) PauseRun();
}

void MainGameSceneController::OnApplicationFocus(bool focused) {
  // Losing focus and being suspended can both arrive for one switch away; the second call finds
  // the run paused and changes nothing.
  if (!focused) PauseRun();
}
