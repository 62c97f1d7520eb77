// Menu music and short sound effects on three engine audio sources.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "host/audio/AudioClip.hpp"
#include "host/audio/AudioSource.hpp"
#include "host/core/Singleton.hpp"
#include "host/core/Tween.hpp"

class AudioEffectManager : public host::MonoSingleton<AudioEffectManager> {
 public:
  // Looping menu music.
  host::AudioSource* bgAu = nullptr;
  // One-shot effects.
  host::AudioSource* effectAu = nullptr;
  host::AudioSource* effectAu2 = nullptr;

  std::shared_ptr<host::AudioClip> bgEffect, missNote, newBestScore, playGame, changeTab,
      rubyEffect, levelPopUp, effectEndless, onlineWin, onlineDeath, onlineWinResult;
  bool mute = false;

  // Creates the three sources on this object.
  void Awake() override;
  static constexpr std::size_t kClipCount = 11;

  // Loads every clip found in `folder` as <clip field name>.wav or .mp3; returns how many.
  int LoadClips(const std::filesystem::path& folder);
  // The same on worker threads, so the start-up does not wait for it: the clips are taken (and
  // "Loaded N sound clips" logged) on the first frame after they are ready, or by the first call
  // that plays one, which then waits for them.
  void LoadClipsInBackground(const std::filesystem::path& folder);
  bool clipsPending() const;
  // Waits for clips loading in the background and puts them in their fields.
  void TakeLoadedClips();
  void Update() override;
  void OnDestroy() override;

  // Starts the menu music after `delay` seconds unless it plays already or sound is muted.
  void PlayBG(float delay);
  // Fades the menu music out over 1 s, then stops it.
  void StopBG();
  void MuteBGSound(bool onMute);
  void PlaySound(const std::shared_ptr<host::AudioClip>& clip);
  void PlaySound2(const std::shared_ptr<host::AudioClip>& clip, float volum);

  void PlayMissNote() {
    TakeLoadedClips();
    PlaySound(missNote);
  }
  void PlayNewBestScore() {
    TakeLoadedClips();
    PlaySound(newBestScore);
  }
  void PlayLevelPopup() {
    TakeLoadedClips();
    PlaySound(levelPopUp);
  }
  void PlayEndLess() {
    TakeLoadedClips();
    PlaySound(effectEndless);
  }
  void PlayOnlineWin() {
    TakeLoadedClips();
    PlaySound(onlineWin);
  }
  void PlayGoToGame() {
    TakeLoadedClips();
    PlaySound(playGame);
  }
  void PlayTabChange() {
    TakeLoadedClips();
    PlaySound(changeTab);
  }
  void PlayRubyEffect() {
    TakeLoadedClips();
    PlaySound(rubyEffect);
  }
  void PlayOnlineWinResult() {
    TakeLoadedClips();
    PlaySound2(onlineWinResult, 0.5f);
  }
  void PlayOnlineDeath() {
    TakeLoadedClips();
    PlaySound2(onlineDeath, 0.65f);
  }

 private:
  struct LoadedClips {
    std::filesystem::path folder;
    std::array<std::shared_ptr<host::AudioClip>, kClipCount> clips;
    std::array<bool, kClipCount> found{};  // a file of that name was there
    std::vector<std::string> warnings;
  };
  static LoadedClips Decode(const std::filesystem::path& folder);
  std::array<std::shared_ptr<host::AudioClip>*, kClipCount> ClipFields();
  int Apply(LoadedClips loaded);

  host::TweenHandle bgFade_;
  std::future<LoadedClips> pending_;
};
