// Decodes a whole song file (MP3 through libmpg123, or WAV) for analysis, at the file's own rate.
#pragma once

#include <atomic>
#include <filesystem>

#include "analysis/Types.hpp"
#include "util/Result.hpp"

class AudioFileDecoder {
 public:
  // Decodes `path` on the calling thread into interleaved floats. Never throws: a missing,
  // empty, broken or non-audio file fails with a reason. A file that breaks off part way keeps
  // what decoded and is marked truncated. Stops early with "cancelled" once `cancel` is set.
  static Result<DecodedAudio> DecodeFile(const std::filesystem::path& path,
                                         const std::atomic<bool>* cancel = nullptr);
};
