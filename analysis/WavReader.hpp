// Reads a RIFF/WAVE file held in memory into interleaved float samples at the file's own rate.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "analysis/Types.hpp"
#include "util/Result.hpp"

class WavReader {
 public:
  // Songs longer than this are refused, so a huge file cannot take all memory.
  static constexpr double kMaxSeconds = 20.0 * 60.0;

  // PCM of 8, 16, 24 or 32 bits and float of 32 or 64 bits (plain or extensible), 1 to 8
  // channels, 1000 to 384000 Hz. Never throws: anything else fails with a reason. A data chunk
  // cut short keeps the whole frames it holds and is marked truncated. Float samples that are not
  // numbers read as 0, and beyond +-16 are held there.
  static Result<DecodedAudio> Read(std::span<const std::uint8_t> bytes, std::string name = {});
  // The first twelve bytes say RIFF....WAVE.
  static bool LooksLikeWav(std::span<const std::uint8_t> head);
};
