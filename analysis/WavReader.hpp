// Reads a RIFF/WAVE file held in memory into interleaved float samples at the file's own rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

  // Where a WAV file's samples are and how to read them.
  struct Layout {
    int channels = 0;
    int sampleRate = 0;
    std::size_t dataOffset = 0;  // first byte of the first sample frame
    std::size_t frames = 0;      // whole frames present
    std::size_t blockAlign = 0;  // bytes a frame
    bool truncated = false;      // the data chunk says more than the file holds
    std::uint16_t tag = 0;       // plain PCM or float
    int bits = 0;
  };
  // Gives up to out.size() bytes of the file from `offset` into `out`; fewer at its end.
  using ByteSource = std::function<std::size_t(std::size_t offset, std::span<std::uint8_t> out)>;
  // Finds the format and the data of a WAV file of `size` bytes read through `read`, with the
  // checks and reasons of Read. Reads only the chunk headers and the format.
  static Result<Layout> FindLayout(std::size_t size, const ByteSource& read);
  // Turns whole frames of the data's bytes into interleaved floats: out.size() samples.
  static void Convert(const Layout& layout, const std::uint8_t* bytes, std::span<float> out);
};
