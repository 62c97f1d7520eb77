// The level loader's analysis for the player's own music: the level from the cache when the
// file was analysed before, else the onset analysis with the own-music detector, then cached.
#pragma once

#include <memory>
#include <string>

#include "analysis/Types.hpp"
#include "loader/ISongAnalyzer.hpp"
#include "loader/LevelAnalyzerSongAnalyzer.hpp"

class OwnMusicAnalyzer : public ISongAnalyzer {
 public:
  // The detector is the settings store's choice for the player's own music.
  OwnMusicAnalyzer();

  bool AnalyzeSong(const std::filesystem::path& audioFile, std::shared_ptr<SongTileData> tileData,
                   std::string* error) override;
  bool isDoneAnalyzing() override;
  bool HasFailed(std::string* why) override;

  // Analyses run (a song found in the cache runs none).
  int AnalysesStarted() const { return analysis_.AnalysesStarted(); }
  OnsetMethod Method() const { return method_; }

 private:
  OnsetMethod method_;
  LevelAnalyzerSongAnalyzer analysis_;
  std::shared_ptr<SongTileData> holder_;
  std::string hash_;
  bool fromCache_ = false;
  bool finished_ = false;
};
