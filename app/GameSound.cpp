// The game's sound at start-up.
#include "app/GameSound.hpp"

#include <string>

#include "audio/AudioEffectManager.hpp"
#include "audio/NativeAudioPlayer.hpp"
#include "host/audio/AudioMixer.hpp"
#include "host/core/Log.hpp"
#include "menus/SceneManager.hpp"
#include "results/ResultServices.hpp"

int StartGameSound(const std::filesystem::path& clipFolder) {
  // The mixer opens the device first, so the song player is told the device's real rate and
  // buffer rather than the defaults.
  host::AudioMixer& mixer = host::AudioMixer::Get();
  AudioEffectManager* effects = AudioEffectManager::Instance();
  const int clips = effects->LoadClips(clipFolder);
  host::Log::Info("Loaded " + std::to_string(clips) + " sound clips from " + clipFolder.string() +
                  " (mixer " + std::to_string(mixer.sampleRate()) + " Hz, " +
                  std::to_string(mixer.bufferFrames()) + " frames)");
  NativeAudioPlayer::Instance();
  WireGameSounds();
  return clips;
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
