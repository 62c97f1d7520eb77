// Downloads by address with a stall time-out, keeping a versioned copy of each file on the
// device so the same address and version is served locally next time.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/core/Singleton.hpp"
#include "loader/Types.hpp"

class AssetDownloader : public host::SingletonMono<AssetDownloader> {
 public:
  // The database file in the data folder.
  static constexpr std::string_view DB_FILE = "4823754324275785482736";
  // Pause between two progress checks.
  static constexpr float waitWhenCheckProgress = 0.1f;

  // Reads the database once per process; a missing or unreadable one starts empty.
  static void Initialize();
  static bool isInitialized();
  static const DownloadedAssetDatabase& db();
  // Where the stored copy of `url` is (records name it relative to the data folder); nothing
  // when there is none or its record points outside the folder.
  static std::optional<std::filesystem::path> StoredCopyPath(const std::string& url);

  // Fetches `url`, or the stored copy when the database has it at `version`; a fresh download
  // is stored and recorded before `finished` gets it. `fail` gets "Request timed out" after
  // `timeout` seconds without progress, or the download's error text.
  void DownloadAndCacheAsset(const std::string& url, int version, DownloadProgressCallback progress,
                             DownloadFailCallback fail, DownloadResultCallback finished,
                             float timeout);
  // The same, always from `url` and without a copy.
  void DownloadAsset(const std::string& url, DownloadProgressCallback progress,
                     DownloadFailCallback fail, DownloadResultCallback finished, float timeout);
  // Deletes the stored copy of `url` and forgets it.
  void RemoveAsset(const std::string& url);

  // The text from the last "/" to the end, the slash included ("" for "").
  static std::string ExtractFileNameFromURL(std::string_view url);
  // The name of a stored copy: two decimal hashes (of the address and of its file name).
  static std::string StoredFileName(std::string_view sourceUrl);

 private:
  host::Routine CacheRoutine(std::string url, int version, DownloadProgressCallback progress,
                             DownloadFailCallback fail, DownloadResultCallback finished,
                             float timeout, bool keepCopy);
  static void SaveDatabase();
};
