// The levels made from the player's own music, kept by the file's content hash under the data
// folder, so a song analysed once starts at once on every later play.
#include "music/OwnMusicCache.hpp"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "host/core/AtomicFile.hpp"
#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Maps each song's absolute path to its stamp and hash; it lives in the same folder as the levels
// themselves.
constexpr const char* kIndexFile = "hashes.json";

// A hash becomes part of a file name, so every load and save lets through only 64 lower-case hex
// digits. An empty hash from a failed read is refused here too.
bool IsHash(const std::string& hash) {
  if (hash.size() != 64) return false;
  for (char c : hash) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Digests the file in 64 KiB pieces, so a long recording is never held in memory whole. Any
// failure gives an empty string.
std::string HashBytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return {};
  std::vector<char> buffer(1 << 16);
  // The last, short read sets the stream's fail bit but still reports its byte count, so the tail
  // is digested before the loop ends.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got > 0 && EVP_DigestUpdate(ctx.get(), buffer.data(), got) != 1) return {};
  }
  // Reaching the end of the file is normal here; only a real read error drops the digest, which
  // would otherwise cover part of the file.
  if (in.bad()) return {};
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1) return {};
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

// A missing file and malformed text both give a null value instead of an exception, so callers
// test the shape of what they get.
Json ReadJson(const fs::path& path) {
  const auto text = host::ReadWholeFile(path);
  if (!text) return Json();
  Json j = Json::parse(*text, nullptr, false);
  return j.is_discarded() ? Json() : j;
}

bool WriteJson(const fs::path& path, const Json& j) {
  std::error_code ec;
  // The error is not looked at: if the folder could not be made, the write below fails and reports
  // it.
  fs::create_directories(path.parent_path(), ec);
  const std::string error = host::WriteFileAtomic(path, j.dump(1) + "\n");
  if (!error.empty()) {
    host::Log::Warning("The music cache file " + path.string() + " cannot be written: " + error);
    return false;
  }
  return true;
}

// The method is part of the name, so levels made by different detectors lie side by side for one
// song.
fs::path LevelPath(const std::string& hash, OnsetMethod method) {
  return OwnMusicCache::Folder() / (hash + "." + ToString(method) + ".json");
}

// No method in this name: a recorded failure holds for the file whichever detector is chosen.
fs::path FailurePath(const std::string& hash) {
  return OwnMusicCache::Folder() / (hash + ".failed.json");
}

}  // namespace

fs::path OwnMusicCache::Folder() {
  return host::Platform::DataFolder() / kFolderName;
}

std::string OwnMusicCache::ContentHash(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) return {};
  const auto changed = fs::last_write_time(file, ec);
  if (ec) return {};
  // Size and change time together, as "size:ticks"; a difference in either makes the stored hash
  // stale.
  const std::string stamp =
      std::to_string(size) + ":" + std::to_string(changed.time_since_epoch().count());
  const fs::path indexPath = Folder() / kIndexFile;
  Json index = ReadJson(indexPath);
  if (!index.is_object()) index = Json::object();
  // The absolute, normalised form lets "a/../song.mp3" and "song.mp3" share one entry.
  const std::string key = fs::absolute(file, ec).lexically_normal().string();
  if (const auto it = index.find(key); it != index.end() && it->is_object()) {
    const Json& entry = *it;
    if (entry.value("stamp", "") == stamp) {
      const std::string known = entry.value("sha256", "");
      // A damaged hash in the index falls through to a fresh read of the file, which then replaces
      // the entry.
      if (IsHash(known)) return known;
    }
  }
  std::string hash = HashBytesOf(file);
  if (hash.empty()) return {};
  index[key] = Json{{"stamp", stamp}, {"sha256", hash}};
  // The result is ignored on purpose: the hash is right even when the index cannot be saved, and
  // the next call just reads the file again.
  WriteJson(indexPath, index);
  return hash;
}

std::optional<SongTileData> OwnMusicCache::LoadLevel(const std::string& hash, OnsetMethod method) {
  if (!IsHash(hash)) return std::nullopt;
  const fs::path path = LevelPath(hash, method);
  if (!fs::exists(path)) return std::nullopt;
  const Json j = ReadJson(path);
  // A level of another version counts as unreadable, so raising kLevelVersion retires all stored
  // levels at once.
  if (!j.is_object() || j.value("version", 0) != kLevelVersion || !j.contains("tiles") ||
      !j["tiles"].is_array()) {
    host::Log::Warning("The cached level " + path.filename().string() +
                       " cannot be read; the song is analysed again");
    return std::nullopt;
  }
  SongTileData level;
  for (const Json& t : j["tiles"]) {
    // One bad tile rejects the whole level, so a caller gets either every stored tile or none.
    if (!t.is_array() || t.size() != 2 || !t[0].is_number() || !t[1].is_number()) {
      host::Log::Warning("The cached level " + path.filename().string() +
                         " holds a bad tile; the song is analysed again");
      return std::nullopt;
    }
    TileData tile;
    tile.notes.reset();
    tile.startTime = t[0].get<float>();
    tile.duration = t[1].get<float>();
    // The type is not stored but follows from the duration: [12.5, 0.75] loads as a long note,
    // [12.5, 0.0] as a normal tile. SaveLevel writes 0 for all other types to keep this true.
    tile.type = tile.duration > 0.0f ? TileType::LongNote : TileType::Normal;
    level.titledata.push_back(tile);
  }
  return level;
}

bool OwnMusicCache::SaveLevel(const std::string& hash, OnsetMethod method,
                              const SongTileData& level) {
  if (!IsHash(hash)) return false;
  Json tiles = Json::array();
  for (const TileData& tile : level.titledata) {
    tiles.push_back(
        Json::array({tile.startTime, tile.type == TileType::LongNote ? tile.duration : 0.0f}));
  }
  return WriteJson(
      LevelPath(hash, method),
      Json{{"version", kLevelVersion}, {"method", ToString(method)}, {"tiles", tiles}});
}

std::optional<std::string> OwnMusicCache::LoadFailure(const std::string& hash) {
  if (!IsHash(hash)) return std::nullopt;
  const fs::path path = FailurePath(hash);
  if (!fs::exists(path)) return std::nullopt;
  const Json j = ReadJson(path);
  if (!j.is_object() || !j.contains("reason") || !j["reason"].is_string()) return std::nullopt;
  std::string reason = j["reason"].get<std::string>();
  // An empty reason counts as no failure, since Scan and ProbeFile use an empty reason to mean
  // playable.
  if (reason.empty()) return std::nullopt;
  return reason;
}

bool OwnMusicCache::SaveFailure(const std::string& hash, const std::string& reason) {
  if (!IsHash(hash)) return false;
  return WriteJson(FailurePath(hash), Json{{"reason", reason}});
}
