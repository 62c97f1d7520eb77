// The "MainGame" screen: loads the current song's level through the level loader with progress
// and messages, offers back and retry when that fails, starts runs (a life each, tutorials
// free), pauses them from the keyboard or when the window goes away, and at a run's end offers
// a paid continue or opens the result screen.
#pragma once

#include <any>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "game/Types.hpp"
#include "gameplay/GameBoard.hpp"
#include "gameplay/KeyBindings.hpp"
#include "host/core/Routine.hpp"
#include "host/scene/SceneController.hpp"
#include "host/ui/Event.hpp"
#include "music/MidiSound.hpp"

namespace host {
class Button;
class GameObject;
class Label;
class ProgressBar;
}  // namespace host

class ChordiaGamePlay;
class ConfigSongDataItem;
class LevelLoader;
class PauseOverlay;

class MainGameSceneController : public host::SceneController {
 public:
  // Tips shown while the song loads (localisation keys).
  static constexpr std::array<const char*, 3> localTips{"203", "204", "205"};
  // Messages by state (localisation keys).
  static constexpr const char* kKeyDownloading = "90";
  static constexpr const char* kKeyParsing = "91";
  static constexpr const char* kKeyError = "126";
  // The keys that pause a run besides the back key: P and the keyboard's Pause key (scancodes).
  static constexpr int kPauseScancode = 19;
  static constexpr int kPauseKeyScancode = 72;

  UIState currentState = UIState::Initialized;
  LevelLoader* levelLoader = nullptr;
  ChordiaGamePlay* gamelogic = nullptr;  // the board's tile stream, once built
  host::ProgressBar* progressbar = nullptr;
  host::Label* lbSongTitle = nullptr;
  host::Label* lbMessage = nullptr;
  host::Label* lbTip = nullptr;
  host::Button* backButton = nullptr;
  host::Button* retryButton = nullptr;
  host::GameObject* loadingPanel = nullptr;
  PauseOverlay* pauseOverlay = nullptr;
  std::string command;

  // Each run's start, after its first tiles are on the board (developer runs attach here).
  host::Event<> onRunStarted;

  void OnSet(const std::any& data) override;
  void OnShown() override;
  void OnHidden() override;
  // Back key: pauses a run, resumes a paused one, leaves the loading or error screen.
  void OnKeyBack() override;
  void OnEnableFS() override;

  void DownloadAndParseLevel();
  // Points the level loader at the current song's files: an own song's file (and for a MIDI
  // file, its sound: the audio beside it, the cache, or a render started here), or the
  // catalogue's. False while the render runs: the level loads when its sound is there.
  bool PrepareLoaderFor(const ConfigSongDataItem* song);
  // True while an own MIDI file's sound is being made.
  bool MakingSound() const { return ownSound_ != nullptr; }
  void OnSongDownloading(float progress);
  void OnSongDownloadError(const std::string& error);
  void OnSongParsed(bool ok);
  // A new run; ignored while one is being started or played.
  void StartNewGame();
  // Touches back on and the stream continues; `afterPause` false counts a paid continue.
  void ContinueGame(bool afterPause);
  void OnGameOver();
  void EndGame();
  void OnRetryButtonClicked();
  void OnHomeButtonClicked();
  void ChangeState(UIState state);

  // The pause menu.
  bool CanPause() const;
  bool IsPaused() const;
  void PauseRun();
  // Back to the run after the three-second count-in.
  void ResumeRun();
  // A new run of the same song (a life, as every new run).
  void RestartRun();
  // Leaves the run for the song list.
  void QuitRun();

  GameBoard& Board() { return board_; }
  bool HasBoard() const { return board_.stream != nullptr; }

  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;

  // Builds the screen's widgets under the scene root.
  static host::SceneController* Build(host::GameObject& root);
  // Registers "MainGame" and "ContinuePopup" with the scene stack; `onBuilt` runs once the
  // screen's controller is made.
  static void Register(std::function<void(MainGameSceneController&)> onBuilt = {});

 private:
  // The guided tutorial is running (not the real run that follows it).
  static bool InTutorial();
  void RefreshUI();
  void EnsureBoard();
  void Listen(bool on);
  void SetBoardShown(bool shown);
  void LeaveRun();
  // Ends a run that was left, not continued, before another level loads over it.
  void DropLeftRun();
  bool LevelReadyForCurrentSong() const;
  // Shows the render's progress until it is done, then loads the level with that sound.
  host::Routine C_MakeOwnSound();
  // The finished render's sound for the loader; false (the error screen shown) when it failed.
  bool TakeOwnSound();

  GameBoard board_;
  host::GameObject* loaderObject_ = nullptr;
  std::shared_ptr<ConfigSongDataItem> loadedSong_;  // the song whose level is on the board
  bool listening_ = false;
  KeyBindings pauseKeys_;  // read when a run starts
  bool touchBeforePause_ = false;
  int tipIndex_ = 0;
  std::unique_ptr<MidiSound::Job> ownSound_;  // an own MIDI file's sound being made
  bool ownSetUp_ = false;                     // the loader points at an own song's files
  host::Event<std::string>::Id errorId_ = 0;
  host::Event<float>::Id progressId_ = 0;
  host::Event<bool>::Id parsedId_ = 0;
};
