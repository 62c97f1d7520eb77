// The levels made from the player's own music, kept by the file's content hash under the data
// folder, so a song analysed once starts at once on every later play.
#include "music/OwnMusicCache.hpp"

#include <openssl/evp.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

#include "host/core/AtomicFile.hpp"
#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Keeps JSON files in one folder: an index from file path to content hash, a level per hash and
// onset method, and a failure reason per hash. Callers get the hash from ContentHash first and
// hand it to the load and save functions, which refuse anything not shaped like one. What is read
// back is checked before use, and unusable data counts as absent, so the work is done again.
// Nothing is held in memory between calls; the files are the only shared state.
constexpr const char* kIndexFile = "hashes.json";

// The hash becomes part of a file name, so only 64 lower-case hex digits pass; this also turns
// away the empty string that ContentHash returns on failure.
bool IsHash(const std::string& hash) {
  if (hash.size() != 64) return false;
  for (char c : hash) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Empty means failure; an empty file still has a proper 64-digit hash.
std::string HashBytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return {};
  std::vector<char> buffer(1 << 16);
  // The last read comes up short and ends the loop, but its bytes still count: 150000 bytes arrive
  // as 65536, 65536 and 18928.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got > 0 && EVP_DigestUpdate(ctx.get(), buffer.data(), got) != 1) return {};
  }
  // Reaching the end sets the fail bit too, so only bad() tells a real read error.
  if (in.bad()) return {};
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest.data(), &length) != 1) return {};
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    char two[3];
    // The padding keeps leading zeros (byte 10 gives "0a"), so 32 bytes always make 64 digits.
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

// Cache files are small; a huge one is no cache file.
constexpr std::uintmax_t kMaxCacheFileBytes = 64u << 20;

// Gives a null value, without throwing, when there are no bytes or they are not JSON; callers test
// is_object() before looking inside.
Json ReadJson(const fs::path& path) {
  const auto text = host::ReadStoredFile(path, kMaxCacheFileBytes).bytes;
  if (!text) return Json();
  Json j = Json::parse(*text, nullptr, false);
  return j.is_discarded() ? Json() : j;
}

// A folder that cannot be made shows up as a failed write. Invalid UTF-8 in a string, such as a
// path inside a failure reason, is replaced, where dump would otherwise throw.
bool WriteJson(const fs::path& path, const Json& j) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  const std::string error =
      host::WriteFileAtomic(path, j.dump(1, ' ', false, Json::error_handler_t::replace) + "\n");
  if (!error.empty()) {
    host::Log::Warning("The music cache file " + path.string() + " cannot be written: " + error);
    return false;
  }
  return true;
}

// With the method in the name, levels from different detectors exist side by side; a failure below
// holds for all methods.
fs::path LevelPath(const std::string& hash, OnsetMethod method) {
  return OwnMusicCache::Folder() / (hash + "." + ToString(method) + ".json");
}

fs::path FailurePath(const std::string& hash) {
  return OwnMusicCache::Folder() / (hash + ".failed.json");
}

// A field's text, or empty when it is absent or not text (cache files are outside input).
std::string TextField(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The lead byte tells how many continuation bytes must follow: C3 A9 passes, while a lone E9 at
// the end needs two more and fails.
bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    if (c < 0x80) {
      extra = 0;
    } else if ((c >> 5) == 0x6) {
      extra = 1;
    } else if ((c >> 4) == 0xE) {
      extra = 2;
    } else if ((c >> 3) == 0x1E) {
      extra = 3;
    } else {
      return false;
    }
    if (i + extra >= text.size() && extra > 0) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
    }
    i += extra + 1;
  }
  return true;
}

// A damaged level is removed, so the listing says "new" and the next play analyses again.
void DropDamagedLevel(const fs::path& path, const std::string& why) {
  host::Log::Warning("The cached level " + path.filename().string() + " " + why +
                     "; the song is analysed again");
  std::error_code ec;
  fs::remove(path, ec);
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
  // Taken before hashing, so if the file is written to meanwhile, the stored stamp is already out
  // of date and the next call hashes again.
  const std::string stamp =
      std::to_string(size) + ":" + std::to_string(changed.time_since_epoch().count());
  const fs::path indexPath = Folder() / kIndexFile;
  Json index = ReadJson(indexPath);
  if (!index.is_object()) index = Json::object();
  // Different spellings of one path, such as "a/../b.mid" and "b.mid", share an entry.
  const std::string key = fs::absolute(file, ec).lexically_normal().string();
  if (const auto it = index.find(key); it != index.end() && it->is_object()) {
    const Json& entry = *it;
    if (TextField(entry, "stamp") == stamp) {
      const std::string known = TextField(entry, "sha256");
      if (IsHash(known)) return known;
    }
  }
  std::string hash = HashBytesOf(file);
  if (hash.empty()) return {};
  // A path that is not UTF-8 cannot be a JSON key as it is; such a file is hashed each time.
  if (!IsUtf8(key)) return hash;
  // Replaces an outdated entry and keeps the others. A failed write is ignored: the hash is still
  // right and is merely worked out again next time.
  index[key] = Json{{"stamp", stamp}, {"sha256", hash}};
  WriteJson(indexPath, index);
  return hash;
}

std::optional<SongTileData> OwnMusicCache::LoadLevel(const std::string& hash, OnsetMethod method) {
  if (!IsHash(hash)) return std::nullopt;
  const fs::path path = LevelPath(hash, method);
  if (!fs::exists(path)) return std::nullopt;
  const Json j = ReadJson(path);
  // The order of tests matters: find needs an object, and the const j["tiles"] needs the key to
  // exist. Another version or an empty tile list also drops the file, so raising kLevelVersion
  // retires old levels as they are met.
  const auto version = j.is_object() ? j.find("version") : j.end();
  if (!j.is_object() || version == j.end() || !version->is_number_integer() ||
      version->get<long long>() != kLevelVersion || !j.contains("tiles") ||
      !j["tiles"].is_array() || j["tiles"].empty()) {
    DropDamagedLevel(path, "cannot be read");
    return std::nullopt;
  }
  SongTileData level;
  for (const Json& t : j["tiles"]) {
    const bool numbers = t.is_array() && t.size() == 2 && t[0].is_number() && t[1].is_number();
    const float start = numbers ? t[0].get<float>() : 0.0f;
    const float length = numbers ? t[1].get<float>() : 0.0f;
    // One bad tile rejects the whole level, so a song is not played with gaps.
    if (!numbers || !std::isfinite(start) || !std::isfinite(length) || start < 0.0f ||
        length < 0.0f) {
      DropDamagedLevel(path, "holds a bad tile");
      return std::nullopt;
    }
    TileData tile;
    tile.notes.reset();
    tile.startTime = start;
    tile.duration = length;
    // The type is not stored but follows from the length: [12.5, 0.8] is a long note, [12.5, 0] a
    // normal tile.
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
    // LoadLevel takes any length above 0 for a long note, so a normal tile at 3.0 lasting 0.2 is
    // stored as [3.0, 0].
    tiles.push_back(
        Json::array({tile.startTime, tile.type == TileType::LongNote ? tile.duration : 0.0f}));
  }
  return WriteJson(
      LevelPath(hash, method),
      Json{{"version", kLevelVersion}, {"method", ToString(method)}, {"tiles", tiles}});
}

// An unreadable or empty reason counts as no failure, so the song gets another analysis; unlike a
// damaged level, the file is left in place.
std::optional<std::string> OwnMusicCache::LoadFailure(const std::string& hash) {
  if (!IsHash(hash)) return std::nullopt;
  const fs::path path = FailurePath(hash);
  if (!fs::exists(path)) return std::nullopt;
  const Json j = ReadJson(path);
  if (!j.is_object() || !j.contains("reason") || !j["reason"].is_string()) return std::nullopt;
  std::string reason = j["reason"].get<std::string>();
  if (reason.empty()) return std::nullopt;
  return reason;
}

// No method here removes a failure, so it stands until the music file's content, and with it the
// hash, changes.
bool OwnMusicCache::SaveFailure(const std::string& hash, const std::string& reason) {
  if (!IsHash(hash)) return false;
  return WriteJson(FailurePath(hash), Json{{"reason", reason}});
}
