// The game's sound at start-up.
#include "app/GameSound.hpp"

#include <string>

#include "audio/AudioEffectManager.hpp"
#include "audio/NativeAudioPlayer.hpp"
#include "host/audio/AudioMixer.hpp"
#include "host/core/Log.hpp"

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
  return clips;
}
