// Fuzz target: any bytes as each of the own-music cache's files (a stored level, a stored
// failure, the path-to-hash index). Reading never throws or crashes; a level that loads saves
// and loads back with the same tiles; a damaged level is removed so the song is analysed again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/core/AtomicFile.hpp"
#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"
#include "music/OwnMusicCache.hpp"

namespace {
namespace fs = std::filesystem;
fs::path folder;
const std::string kHash(64, 'a');
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  host::Log::SetLevel(host::LogLevel::Error);
  folder = fs::temp_directory_path() / ("tiles-music-cache-fuzz-" + std::to_string(::getpid()));
  host::PlatformOverrides overrides;
  overrides.dataDir = folder;
  host::Platform::SetOverrides(overrides);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::error_code ec;
  fs::remove_all(folder, ec);
  const fs::path cache = OwnMusicCache::Folder();
  const fs::path level = cache / (kHash + ".spectral.json");
  host::WriteFileAtomic(level, bytes);
  host::WriteFileAtomic(cache / (kHash + ".failed.json"), bytes);
  host::WriteFileAtomic(cache / "hashes.json", bytes);
  if (auto loaded = OwnMusicCache::LoadLevel(kHash, OnsetMethod::Spectral)) {
    if (!OwnMusicCache::SaveLevel(kHash, OnsetMethod::Fine, *loaded)) __builtin_trap();
    auto again = OwnMusicCache::LoadLevel(kHash, OnsetMethod::Fine);
    if (!again || again->titledata.size() != loaded->titledata.size()) __builtin_trap();
  } else if (fs::exists(level)) {
    __builtin_trap();  // a level that does not load must not stay to be trusted later
  }
  (void)OwnMusicCache::LoadFailure(kHash);
  // A song file with a name that is not UTF-8: the index is read and written around it.
  const fs::path song = folder / "music" / std::string("song\xff\n.mp3");
  host::WriteFileAtomic(song, bytes.substr(0, 256));
  const std::string hash = OwnMusicCache::ContentHash(song);
  if (hash.size() != 64 || hash != OwnMusicCache::ContentHash(song)) __builtin_trap();
  return 0;
}
