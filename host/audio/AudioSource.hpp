// A component that plays one clip at a time on the engine's mixer: play, pause, stop, delayed
// start, volume and loop.
#pragma once

#include <cstdint>
#include <memory>

#include "host/audio/AudioClip.hpp"
#include "host/core/Component.hpp"

namespace host {

class AudioSource : public Component {
 public:
  ~AudioSource() override;

  std::shared_ptr<AudioClip> clip;

  float volume() const { return volume_; }
  // 0..1; applies at once to a sounding clip (with a short ramp).
  void SetVolume(float volume);
  bool loop() const { return loop_; }
  void SetLoop(bool loop);

  // Starts `clip` from its beginning (restarting it if it sounds); with no clip, stops.
  void Play();
  // Starts `clip` after `seconds` of audio time; counts as playing meanwhile.
  void PlayDelayed(float seconds);
  void Pause();
  void UnPause();
  void Stop();
  // Playing or waiting for a delayed start; false when paused, stopped or at the clip's end.
  bool isPlaying();
  // Seconds into the clip.
  float time();

  void OnDestroy() override;

 private:
  // The voice on the current mixer, acquired on first use (and again after a new mixer opens).
  int Voice();

  float volume_ = 1.0f;
  bool loop_ = false;
  int voice_ = -1;
  std::uint64_t generation_ = 0;
};

}  // namespace host
