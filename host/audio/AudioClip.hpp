// An engine audio clip: a sound decoded once (WAV or MP3) into samples at the mixer's rate.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/audio/AudioMixer.hpp"

namespace host {

class AudioClip {
 public:
  // Decodes the whole file now, at the mixer's rate. Null, with the reason in `error`, when the
  // file is missing or not audio.
  static std::shared_ptr<AudioClip> Load(const std::filesystem::path& path,
                                         std::string* error = nullptr);
  // A clip from interleaved stereo samples at `rate` (converted to the mixer's rate).
  static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> stereo,
                                                int rate);

  const std::string& name() const { return name_; }
  // Seconds.
  float length() const;
  int frequency() const { return data_->rate; }
  int channels() const { return 2; }
  // Frames.
  std::int64_t samples() const { return data_->frames; }
  // Copies interleaved frames from `offsetFrames` into `out` (as many as fit); false past the end.
  bool GetData(std::vector<float>& out, std::int64_t offsetFrames) const;
  const std::shared_ptr<const ClipData>& data() const { return data_; }

 private:
  AudioClip(std::string name, std::shared_ptr<const ClipData> data)
      : name_(std::move(name)), data_(std::move(data)) {}
  std::string name_;
  std::shared_ptr<const ClipData> data_;
};

}  // namespace host
