// The level loader's audio analysis for songs without note data: the onset analysis of
// LevelAnalyzer, run on the song file.
#pragma once

#include "analysis/Types.hpp"
#include "loader/ISongAnalyzer.hpp"

class LevelAnalyzerSongAnalyzer : public ISongAnalyzer {
 public:
  // Catalogue songs keep the level detector; the player's own music passes its own setting.
  explicit LevelAnalyzerSongAnalyzer(OnsetMethod method = OnsetMethod::Spectral)
      : method_(method) {}

  bool AnalyzeSong(const std::filesystem::path& audioFile, std::shared_ptr<SongTileData> tileData,
                   std::string* error) override;
  bool isDoneAnalyzing() override;
  bool HasFailed(std::string* why) override;

  // Analyses started through this object (tests check a cached song starts none).
  int AnalysesStarted() const { return started_; }

 private:
  OnsetMethod method_;
  bool running_ = false;
  int started_ = 0;
};
