// What the level loader needs from the audio analysis that turns a song without note data into
// tiles.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "song/Types.hpp"

class ISongAnalyzer {
 public:
  virtual ~ISongAnalyzer() = default;
  // Starts analysing the song audio at `audioFile` into `tileData` (on a worker). False with a
  // reason when the analysis cannot start (for example, the audio cannot be decoded).
  virtual bool AnalyzeSong(const std::filesystem::path& audioFile,
                           std::shared_ptr<SongTileData> tileData, std::string* error) = 0;
  // False while an analysis runs; true once `tileData` is filled.
  virtual bool isDoneAnalyzing() = 0;
  // True with the reason once the analysis failed or ran out of time: it will never finish.
  virtual bool HasFailed(std::string* why) = 0;
};
