// Whole-file decoding of a song (MP3 through libmpg123, WAV) into 16-bit stereo at the output rate.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace llp {

// Songs are kept as 16-bit integers, half the size of floats and exact for 16-bit sources;
// readers turn them back into floats a block at a time.
constexpr float kPcmScale = 1.0f / 32768.0f;

inline std::int16_t FloatToPcm(float x) {
  const float v = x * 32768.0f;
  if (v >= 32767.0f) return 32767;
  if (v > -32768.0f) return static_cast<std::int16_t>(std::lrintf(v));
  return v <= -32768.0f ? std::int16_t{-32768} : std::int16_t{0};  // the last case is NaN
}

inline void PcmToFloat(const std::int16_t* in, float* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<float>(in[i]) * kPcmScale;
}

struct DecodedSong {
  std::vector<std::int16_t> samples;  // interleaved stereo at `rate`, full scale 32768
  std::int64_t frames = 0;            // frames in `samples`
  int rate = 0;                       // the output rate the song was converted to
  int sourceRate = 0;
  std::int64_t sourceFrames = 0;
  double durationMs = 0.0;  // from the file's own sample count and rate, exact to the sample
};

struct DecodeResult {
  std::unique_ptr<DecodedSong> song;  // null on failure
  std::string error;                  // why it failed, or a note ("truncated") on success
};

// Decodes `path` completely on the calling thread. Never throws; a file that is not audio,
// is missing or is empty fails with an error text; a truncated file keeps what decoded.
// The file is read, decoded and converted a block at a time straight into the song's buffer,
// so a load never holds more than the song itself and a few blocks.
DecodeResult DecodeFile(const std::string& path, int outputRate);

}  // namespace llp
