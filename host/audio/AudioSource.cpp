// A component that plays one clip at a time on the engine's mixer.
#include "host/audio/AudioSource.hpp"

#include <algorithm>
#include <cmath>

#include "host/core/Log.hpp"

namespace host {

// Forwards playback requests to a mixer voice, kept in voice_ with the mixer generation it came
// from. PlayDelayed claims the first voice; the other controls leave the mixer alone until one is
// held and the mixer is open. The destructor and OnDestroy share one release step that ends with
// voice_ at -1, so running both releases once.
AudioSource::~AudioSource() {
  OnDestroy();
}

int AudioSource::Voice() {
  AudioMixer& mixer = AudioMixer::Get();
  // A voice number belongs to one mixer generation, so a changed generation forces a fresh
  // acquire. A failed acquire leaves -1, and the next call tries again.
  if (voice_ < 0 || generation_ != mixer.generation()) {
    voice_ = mixer.AcquireVoice();
    generation_ = mixer.generation();
    if (voice_ < 0) Log::Warning("Every engine audio voice is taken; a source stays silent");
  }
  return voice_;
}

void AudioSource::SetVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (voice_ >= 0 && AudioMixer::IsOpen()) AudioMixer::Get().SetVolume(Voice(), volume_);
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  if (voice_ >= 0 && AudioMixer::IsOpen()) AudioMixer::Get().SetLoop(Voice(), loop_);
}

void AudioSource::Play() {
  PlayDelayed(0.0f);
}

void AudioSource::PlayDelayed(float seconds) {
  if (clip == nullptr) {  // nothing to play: whatever played before stops
    Stop();
    return;
  }
  AudioMixer& mixer = AudioMixer::Get();
  const int voice = Voice();
  // Seconds become mixer samples: 0.5 s at a rate of 48000 gives 24000. A negative delay counts as
  // 0.
  const auto delay = static_cast<std::int64_t>(
      std::llround(std::max(0.0f, seconds) * static_cast<double>(mixer.sampleRate())));
  mixer.Play(voice, clip->data(), volume_, loop_, delay, 0);
}

void AudioSource::Pause() {
  if (voice_ >= 0 && AudioMixer::IsOpen()) AudioMixer::Get().Pause(Voice());
}

void AudioSource::UnPause() {
  if (voice_ >= 0 && AudioMixer::IsOpen()) AudioMixer::Get().Resume(Voice());
}

void AudioSource::Stop() {
  if (voice_ >= 0 && AudioMixer::IsOpen()) AudioMixer::Get().Stop(Voice());
}

bool AudioSource::isPlaying() {
  return voice_ >= 0 && AudioMixer::IsOpen() && AudioMixer::Get().IsPlaying(Voice());
}

float AudioSource::time() {
  if (voice_ < 0 || !AudioMixer::IsOpen()) return 0.0f;
  AudioMixer& mixer = AudioMixer::Get();
  return static_cast<float>(mixer.Position(Voice())) / static_cast<float>(mixer.sampleRate());
}

void AudioSource::OnDestroy() {
  // A voice from an older generation is not handed back, since its number may belong to another
  // source on the current mixer.
  if (voice_ >= 0 && AudioMixer::IsOpen() && generation_ == AudioMixer::Get().generation()) {
    AudioMixer::Get().ReleaseVoice(voice_);
  }
  voice_ = -1;
}

}  // namespace host
