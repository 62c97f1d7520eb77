// The level loader's analysis for the player's own music: the level from the cache when the
// file was analysed before, else the onset analysis with the own-music detector, then cached.
#include "music/OwnMusicAnalyzer.hpp"

#include "analysis/LevelAnalyzer.hpp"
#include "host/core/Log.hpp"
#include "music/OwnMusicCache.hpp"

OwnMusicAnalyzer::OwnMusicAnalyzer()
    : method_(LevelAnalyzer::OwnMusicMethod()), analysis_(method_) {}

bool OwnMusicAnalyzer::AnalyzeSong(const std::filesystem::path& audioFile,
                                   std::shared_ptr<SongTileData> tileData, std::string* error) {
  holder_ = std::move(tileData);
  fromCache_ = false;
  finished_ = false;
  hash_ = OwnMusicCache::ContentHash(audioFile);
  if (hash_.empty()) {
    if (error != nullptr) *error = "cannot read " + audioFile.string();
    return false;
  }
  if (auto failure = OwnMusicCache::LoadFailure(hash_)) {
    if (error != nullptr) *error = *failure;
    return false;
  }
  if (auto level = OwnMusicCache::LoadLevel(hash_, method_)) {
    host::Log::Info("Level of " + audioFile.filename().string() + " from the music cache (" +
                    std::to_string(level->titledata.size()) + " tiles)");
    holder_->titledata = std::move(level->titledata);
    fromCache_ = true;
    return true;
  }
  host::Log::Info("First play of " + audioFile.filename().string() + ": analysing it (" +
                  ToString(method_) + " onsets)");
  return analysis_.AnalyzeSong(audioFile, holder_, error);
}

bool OwnMusicAnalyzer::isDoneAnalyzing() {
  if (fromCache_) return true;
  if (!analysis_.isDoneAnalyzing()) return false;
  if (!finished_) {
    finished_ = true;
    OwnMusicCache::SaveLevel(hash_, method_, *holder_);
  }
  return true;
}

bool OwnMusicAnalyzer::HasFailed(std::string* why) {
  if (fromCache_) return false;
  std::string reason;
  if (!analysis_.HasFailed(&reason)) return false;
  // A file that cannot be decoded stays unplayable; a slow or stopped analysis may do better
  // next time.
  const bool transient = reason.find("longer than") != std::string::npos ||
                         reason.find("cancelled") != std::string::npos;
  if (!finished_ && !transient) OwnMusicCache::SaveFailure(hash_, reason);
  finished_ = true;
  if (why != nullptr) *why = reason;
  return true;
}
