// The caching download routine, the stored-asset database and its file.
#include "loader/AssetDownloader.hpp"

#include <chrono>
#include <system_error>

#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"
#include "host/net/HttpClient.hpp"
#include "host/net/UrlPolicy.hpp"
#include "player/DateTimeTicks.hpp"
#include "player/FileUtilities.hpp"
#include "player/GameConsts.hpp"

namespace fs = std::filesystem;

namespace {

// The process's database; torn down with the other singletons so each test starts afresh.
struct AssetDatabaseState : host::Singleton<AssetDatabaseState> {
  DownloadedAssetDatabase db;
  // Tells a database that was loaded and found empty from one that was not read yet.
  bool initialized = false;
};

// A string hash that is the same on every run and machine (file names depend on it).
std::int32_t StableHash(std::string_view text) {
  // This is 32-bit FNV-1a. Unsigned arithmetic wraps by definition, and reading the text as
  // unsigned char gives bytes above 127 the same value on each platform. Changing any of it would
  // give stored files new names.
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 16777619u;
  }
  // The upper half of the range becomes negative, which is where the "-" in file names comes from:
  // empty text hashes to 2166136261 and returns -2128831035.
  return static_cast<std::int32_t>(hash);
}

// A stored path is used only when it lies in the data folder: the database is a file on disk,
// and a changed one must not make the game read or delete anything else.
std::optional<fs::path> StoredPath(const std::string& localPath) {
  if (localPath.empty()) return std::nullopt;
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(host::Platform::DataFolder(), ec);
  const fs::path named(localPath);
  // Records name their copy relative to the data folder, so a moved or copied folder keeps
  // working; older records hold an absolute path, which is taken by its file name when the
  // folder has moved since.
  fs::path path = named.is_absolute() ? fs::weakly_canonical(named, ec) : folder / named;
  if (!ec && named.is_absolute() && path.parent_path() != folder) {
    const fs::path moved = folder / named.filename();
    if (fs::is_regular_file(moved, ec)) path = moved;
  }
  if (ec || path.parent_path() != folder || named.filename() == ".." ||
      (!named.is_absolute() && named.has_parent_path())) {
    host::Log::Warning("Ignoring a stored asset outside the data folder: " + localPath);
    return std::nullopt;
  }
  return path;
}

}  // namespace

std::optional<fs::path> AssetDownloader::StoredCopyPath(const std::string& url) {
  Initialize();
  const auto& assets = AssetDatabaseState::Instance().db.assets;
  const auto it = assets.find(url);
  if (it == assets.end()) return std::nullopt;
  return StoredPath(it->second.localPath);
}

// Later calls return at once and keep the database in memory, including changes made since it was
// loaded.
void AssetDownloader::Initialize() {
  AssetDatabaseState& state = AssetDatabaseState::Instance();
  if (state.initialized) return;
  std::optional<DownloadedAssetDatabase> loaded =
      FileUtilities::DeserializeObjectFromFile<DownloadedAssetDatabase>(
          DB_FILE, GameConsts::AssetDatabasePassPhrase());
  state.db = loaded ? std::move(*loaded) : DownloadedAssetDatabase{};
  state.initialized = true;
}

bool AssetDownloader::isInitialized() {
  // HasInstance comes first so that merely asking does not create the state.
  return AssetDatabaseState::HasInstance() && AssetDatabaseState::Instance().initialized;
}

const DownloadedAssetDatabase& AssetDownloader::db() {
  Initialize();
  return AssetDatabaseState::Instance().db;
}

// Writes the whole database each time. Callers run Initialize first; saving before that would
// replace the file with an empty database.
void AssetDownloader::SaveDatabase() {
  FileUtilities::SerializeObjectToFile(AssetDatabaseState::Instance().db, DB_FILE,
                                       GameConsts::AssetDatabasePassPhrase());
}

std::string AssetDownloader::ExtractFileNameFromURL(std::string_view url) {
  if (url.empty()) return {};
  const auto slash = url.rfind('/');
  if (slash == std::string_view::npos) return std::string(url);
  // For "songs/a.mid" this gives "/a.mid"; an address without a slash comes back whole.
  return std::string(url.substr(slash));
}

std::string AssetDownloader::StoredFileName(std::string_view sourceUrl) {
  // Only digits and "-" by construction, so the name needs no further cleaning.
  std::string name = std::to_string(StableHash(sourceUrl)) +
                     std::to_string(StableHash(ExtractFileNameFromURL(sourceUrl)));
  std::erase(name, '%');
  return name;
}

void AssetDownloader::DownloadAndCacheAsset(const std::string& url, int version,
                                            DownloadProgressCallback progress,
                                            DownloadFailCallback fail,
                                            DownloadResultCallback finished, float timeout) {
  // The routine takes its arguments by value, because it goes on after this call has returned and
  // the caller's url may be gone by then.
  StartCoroutine(CacheRoutine(url, version, std::move(progress), std::move(fail),
                              std::move(finished), timeout, true));
}

void AssetDownloader::DownloadAsset(const std::string& url, DownloadProgressCallback progress,
                                    DownloadFailCallback fail, DownloadResultCallback finished,
                                    float timeout) {
  StartCoroutine(CacheRoutine(url, 0, std::move(progress), std::move(fail), std::move(finished),
                              timeout, false));
}

void AssetDownloader::RemoveAsset(const std::string& url) {
  Initialize();
  auto& assets = AssetDatabaseState::Instance().db.assets;
  auto it = assets.find(url);
  if (it == assets.end()) return;
  // A path that StoredPath refuses is left alone on disk, but its record is still dropped below.
  if (auto path = StoredPath(it->second.localPath)) {
    std::error_code ec;
    fs::remove(*path, ec);
  }
  assets.erase(it);
  SaveDatabase();
}

host::Routine AssetDownloader::CacheRoutine(std::string url, int version,
                                            DownloadProgressCallback progress,
                                            DownloadFailCallback fail,
                                            DownloadResultCallback finished, float timeout,
                                            bool keepCopy) {
  std::string source = url;
  bool loadFromLocal = false;
  host::net::RequestOptions options;
  if (keepCopy) {
    Initialize();
    auto& assets = AssetDatabaseState::Instance().db.assets;
    if (auto it = assets.find(url); it != assets.end()) {
      const std::optional<fs::path> stored = StoredPath(it->second.localPath);
      std::error_code ec;
      const bool exists = stored && fs::is_regular_file(*stored, ec);
      if (it->second.version == version && exists) {
        source = host::net::UrlPolicy::FileUrl(*stored);
        options.localRoot = host::Platform::DataFolder();
        loadFromLocal = true;
      } else {
        if (exists) fs::remove(*stored, ec);
        assets.erase(it);
        SaveDatabase();
      }
    }
  }

  if (!loadFromLocal && !host::net::UrlPolicy::IsReachable(source)) {
    // Offline means no request at all, not one that is sent and then fails.
    if (fail) fail("no network connection");
    co_return;
  }
  WebRequestPtr request = host::net::HttpClient::Get(source, options);
  // The time-out counts wall-clock seconds in every clock mode, and the request is looked at
  // every frame, so a finished one is taken in the frame it finishes.
  using WallClock = std::chrono::steady_clock;
  auto lastMove = WallClock::now();
  float lastProgress = 0.0f;
  while (!request->isDone()) {
    const float now = request->progress();
    if (progress) progress(now);
    if (now > lastProgress) {
      lastProgress = now;
      lastMove = WallClock::now();
    }
    if (WallClock::now() - lastMove >= std::chrono::duration<double>(timeout)) {
      if (fail) fail("Request timed out");
      request->Dispose();
      co_return;
    }
    co_await host::NextFrame{};
  }

  if (!request->error().empty()) {
    host::Log::Warning("Download error: " + request->error());
    if (fail) fail(request->error());
  } else if (finished) {
    if (keepCopy && !loadFromLocal) {
      const std::string name = StoredFileName(source);
      if (FileUtilities::SaveFile(request->bytes(), name)) {
        DownloadedAssetItem item;
        item.url = url;
        item.localPath = name;
        item.version = version;
        item.dateCreated = JsonDateTime{DateTimeTicks::UtcNow(), JsonDateTime::Kind::Utc};
        AssetDatabaseState::Instance().db.assets[url] = std::move(item);
        SaveDatabase();
      }
    }
    finished(request);
  }
  request->Dispose();
}
