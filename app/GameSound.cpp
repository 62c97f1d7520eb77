// The game's sound at start-up.
#include "app/GameSound.hpp"

#include <string>

#include "audio/AudioEffectManager.hpp"
#include "audio/NativeAudioPlayer.hpp"
#include "host/audio/AudioMixer.hpp"
#include "host/core/Log.hpp"
#include "menus/SceneManager.hpp"
#include "results/ResultServices.hpp"

void StartGameSound(const std::filesystem::path& clipFolder) {
  // The mixer opens the device first, so the song player is told the device's real rate and
  // buffer rather than the defaults.
  host::AudioMixer::Get();
  // The clips decode while the first frames are drawn; nothing plays one before the menus.
  AudioEffectManager::Instance()->LoadClipsInBackground(clipFolder);
  NativeAudioPlayer::Instance();
  WireGameSounds();
}

void WireGameSounds() {
  // Each call finds the effects anew: they go away with the process state.
  auto effects = [](void (AudioEffectManager::*play)()) {
    return [play] {
      if (AudioEffectManager::HasInstance()) (AudioEffectManager::Instance()->*play)();
    };
  };
  SceneManagerServices& services = SceneManager::Instance()->services;
  services.playBackgroundMusic = [](float delay) {
    if (AudioEffectManager::HasInstance()) AudioEffectManager::Instance()->PlayBG(delay);
  };
  services.stopBackgroundMusic = effects(&AudioEffectManager::StopBG);
  services.playGoToGameSound = effects(&AudioEffectManager::PlayGoToGame);
  services.playTabChangeSound = effects(&AudioEffectManager::PlayTabChange);
  ResultServices::Instance().playNewBestSound = effects(&AudioEffectManager::PlayNewBestScore);
}
