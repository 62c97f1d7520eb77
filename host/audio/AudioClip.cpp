// An engine audio clip: a sound decoded once (WAV or MP3) into samples at the mixer's rate.
#include "host/audio/AudioClip.hpp"

#include <algorithm>
#include <cmath>

#include "native/LowLatencyPlayer/SongDecoder.hpp"

namespace host {

// Builds clips whose samples already match the output, so the mixer can add them frame by frame
// without resampling. Load keeps the decoder's 16-bit samples, while FromSamples keeps floats and
// converts their rate itself. Both ask AudioMixer::Get for the rate, which opens an output if none
// is open yet.
std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& path, std::string* error) {
  llp::DecodeResult result = llp::DecodeFile(path.string(), AudioMixer::Get().sampleRate());
  if (result.song == nullptr) {
    if (error != nullptr) *error = result.error;
    return nullptr;
  }
  auto data = std::make_shared<ClipData>();
  data->pcm = std::move(result.song->samples);
  data->frames = result.song->frames;
  data->rate = result.song->rate;
  return std::shared_ptr<AudioClip>(new AudioClip(path.stem().string(), std::move(data)));
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> stereo,
                                                  int rate) {
  auto data = std::make_shared<ClipData>();
  const int target = AudioMixer::Get().sampleRate();
  const std::int64_t frames = static_cast<std::int64_t>(stereo.size() / 2);
  // Samples with no usable rate are taken as they are and count as being at the mixer's rate.
  if (rate == target || rate <= 0 || frames == 0) {
    data->samples = std::move(stereo);
  } else {  // generated clips only: linear interpolation is enough
    const double ratio = static_cast<double>(rate) / target;
    // The last output frame must not pass the last input frame: 3 frames from 24000 to 48000 Hz
    // give ratio 0.5 and floor(2 / 0.5) + 1 = 5 frames, at 0, 0.5, 1, 1.5 and 2.
    const auto out = static_cast<std::int64_t>(std::floor((frames - 1) / ratio)) + 1;
    data->samples.resize(static_cast<std::size_t>(out) * 2);
    for (std::int64_t i = 0; i < out; ++i) {
      const double x = i * ratio;
      const auto a = static_cast<std::int64_t>(x);
      // The last input frame has no successor, so it is blended with itself.
      const auto b = std::min(a + 1, frames - 1);
      const float t = static_cast<float>(x - a);
      for (int c = 0; c < 2; ++c) {
        data->samples[i * 2 + c] = stereo[a * 2 + c] * (1 - t) + stereo[b * 2 + c] * t;
      }
    }
  }
  data->frames = static_cast<std::int64_t>(data->samples.size() / 2);
  data->rate = target;
  return std::shared_ptr<AudioClip>(new AudioClip(std::move(name), std::move(data)));
}

float AudioClip::length() const {
  return data_->rate > 0 ? static_cast<float>(data_->frames) / data_->rate : 0.0f;
}

bool AudioClip::GetData(std::vector<float>& out, std::int64_t offsetFrames) const {
  if (offsetFrames < 0 || offsetFrames >= data_->frames) return false;
  // Near the end fewer frames are copied and the rest of `out` stays untouched: offset 90 of 100
  // frames with room for 16 copies 10.
  const std::int64_t n = std::min<std::int64_t>(static_cast<std::int64_t>(out.size() / 2),
                                                data_->frames - offsetFrames);
  for (std::int64_t i = 0; i < n * 2; ++i)
    out[static_cast<std::size_t>(i)] = data_->At(offsetFrames * 2 + i);
  return true;
}

}  // namespace host
