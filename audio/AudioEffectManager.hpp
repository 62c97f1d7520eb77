// Menu music and short sound effects on three engine audio sources.
#pragma once

#include <filesystem>
#include <memory>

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
  // Loads every clip found in `folder` as <clip field name>.wav or .mp3; returns how many.
  int LoadClips(const std::filesystem::path& folder);

  // Starts the menu music after `delay` seconds unless it plays already or sound is muted.
  void PlayBG(float delay);
  // Fades the menu music out over 1 s, then stops it.
  void StopBG();
  void MuteBGSound(bool onMute);
  void PlaySound(const std::shared_ptr<host::AudioClip>& clip);
  void PlaySound2(const std::shared_ptr<host::AudioClip>& clip, float volum);

  void PlayMissNote() { PlaySound(missNote); }
  void PlayNewBestScore() { PlaySound(newBestScore); }
  void PlayLevelPopup() { PlaySound(levelPopUp); }
  void PlayEndLess() { PlaySound(effectEndless); }
  void PlayOnlineWin() { PlaySound(onlineWin); }
  void PlayGoToGame() { PlaySound(playGame); }
  void PlayTabChange() { PlaySound(changeTab); }
  void PlayRubyEffect() { PlaySound(rubyEffect); }
  void PlayOnlineWinResult() { PlaySound2(onlineWinResult, 0.5f); }
  void PlayOnlineDeath() { PlaySound2(onlineDeath, 0.65f); }

 private:
  host::TweenHandle bgFade_;
};
