// The game's sound at start-up, and the menu sound provider on the effect clips.
#include "app/GameSound.hpp"

#include <string>

#include "audio/AudioEffectManager.hpp"
#include "audio/NativeAudioPlayer.hpp"
#include "host/audio/AudioMixer.hpp"
#include "host/core/Log.hpp"

void StartGameSound(const std::filesystem::path& clipFolder) {
  // The mixer opens the device first, so the song player is told the device's real rate and
  // buffer rather than the defaults.
  host::AudioMixer::Get();
  // The clips decode while the first frames are drawn; nothing plays one before the menus.
  AudioEffectManager::Instance()->LoadClipsInBackground(clipFolder);
  NativeAudioPlayer::Instance();
}

namespace {
// Each call finds the effects anew: they go away with the process state.
void Effect(void (AudioEffectManager::*play)()) {
  if (AudioEffectManager::HasInstance()) (AudioEffectManager::Instance()->*play)();
}
}  // namespace

void GameSound::PlayBackgroundMusic(float delaySeconds) {
  if (AudioEffectManager::HasInstance()) AudioEffectManager::Instance()->PlayBG(delaySeconds);
}

void GameSound::StopBackgroundMusic() {
  Effect(&AudioEffectManager::StopBG);
}

void GameSound::PlayGoToGame() {
  Effect(&AudioEffectManager::PlayGoToGame);
}

void GameSound::PlayTabChange() {
  Effect(&AudioEffectManager::PlayTabChange);
}

void GameSound::PlayNewBest() {
  Effect(&AudioEffectManager::PlayNewBestScore);
}
