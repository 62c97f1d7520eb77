// The levels made from the player's own music, kept by the file's content hash under the data
// folder, so a song analysed once starts at once on every later play.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "analysis/Types.hpp"
#include "song/Types.hpp"

class OwnMusicCache {
 public:
  // Folder under the data folder.
  static constexpr const char* kFolderName = "music-cache";
  // Changes whenever the analysis would make different tiles from the same file.
  static constexpr int kLevelVersion = 1;

  // `<data folder>/music-cache`.
  static std::filesystem::path Folder();

  // SHA-256 of the file's bytes, lower-case hex; empty when it cannot be read. Remembered by
  // path, size and change time in the cache folder, so an unchanged file is not read again.
  static std::string ContentHash(const std::filesystem::path& file);

  // The stored level of a file, made by `method`; nullopt when there is none or it is unusable.
  static std::optional<SongTileData> LoadLevel(const std::string& hash, OnsetMethod method);
  static bool SaveLevel(const std::string& hash, OnsetMethod method, const SongTileData& level);

  // Why a file could not be decoded, when an earlier play found out; nullopt otherwise.
  static std::optional<std::string> LoadFailure(const std::string& hash);
  static bool SaveFailure(const std::string& hash, const std::string& reason);
};
