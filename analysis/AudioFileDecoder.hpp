// Decodes a song file (MP3 through libmpg123, or WAV) for analysis, at the file's own rate: whole,
// or a block at a time so a long song is never held in memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "analysis/Types.hpp"
#include "util/Result.hpp"

class AudioFileDecoder {
 public:
  // Where the blocks go: `begin` once with the song's shape, then `block` with interleaved
  // floats, whole frames only, in order. Either may throw to stop the decoding (the exception
  // goes on to the caller).
  struct Blocks {
    std::function<void(const AudioStreamFormat&)> begin;
    std::function<void(std::span<const float>)> block;
  };
  struct StreamEnd {
    std::int64_t frames = 0;  // sample frames handed out
    bool truncated = false;   // the file broke off part way; what decoded before was handed out
  };

  // Decodes `path` on the calling thread into interleaved floats. Never throws: a missing,
  // empty, broken or non-audio file fails with a reason. A file that breaks off part way keeps
  // what decoded and is marked truncated. Stops early with "cancelled" once `cancel` is set.
  static Result<DecodedAudio> DecodeFile(const std::filesystem::path& path,
                                         const std::atomic<bool>* cancel = nullptr);
  // The same a block at a time: holds a few blocks, whatever the song's length. The failures
  // are DecodeFile's; blocks handed out before one are not taken back.
  static Result<StreamEnd> DecodeFileInBlocks(const std::filesystem::path& path, const Blocks& to,
                                              const std::atomic<bool>* cancel = nullptr);
};
