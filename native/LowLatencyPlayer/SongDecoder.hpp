// Whole-file decoding of a song (MP3 through libmpg123, WAV) into stereo floats at the output rate.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace llp {

struct DecodedSong {
  std::vector<float> samples;  // interleaved stereo at `rate`
  std::int64_t frames = 0;     // frames in `samples`
  int rate = 0;                // the output rate the song was converted to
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
DecodeResult DecodeFile(const std::string& path, int outputRate);

}  // namespace llp
