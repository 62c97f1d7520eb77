// The level loader's audio analysis for songs without note data: the onset analysis of
// LevelAnalyzer, run on the song file.
#include "loader/LevelAnalyzerSongAnalyzer.hpp"

#include "analysis/LevelAnalyzer.hpp"

bool LevelAnalyzerSongAnalyzer::AnalyzeSong(const std::filesystem::path& audioFile,
                                            std::shared_ptr<SongTileData> tileData,
                                            std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(audioFile, ec)) {
    if (error != nullptr) *error = "no song file " + audioFile.string();
    return false;
  }
  LevelAnalyzer::Instance()->AnalyzeFile(audioFile, std::move(tileData), method_);
  running_ = true;
  ++started_;
  return true;
}

bool LevelAnalyzerSongAnalyzer::isDoneAnalyzing() {
  // Done is read from the state, not from isDoneAnalyzing alone, which a failure never sets.
  return running_ && LevelAnalyzer::Instance()->State() == AnalysisState::Done;
}

bool LevelAnalyzerSongAnalyzer::HasFailed(std::string* why) {
  if (!running_) {
    if (why != nullptr) *why = "no analysis was started";
    return true;
  }
  LevelAnalyzer* analyzer = LevelAnalyzer::Instance();
  const AnalysisState state = analyzer->State();
  if (state == AnalysisState::Running || state == AnalysisState::Done) return false;
  if (why != nullptr) {
    *why = state == AnalysisState::Failed ? analyzer->ErrorText() : "the analysis stopped";
  }
  return true;
}
