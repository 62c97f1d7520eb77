// Fuzz target: any bytes as an address from downloaded data (the local-file rule must hold) and
// as the stored-asset database, encrypted and plain; a database that reads must write the same.
// The same bytes as downloaded song audio through the cut-short check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "host/core/Log.hpp"
#include "host/net/UrlPolicy.hpp"
#include "loader/SongAudioCheck.hpp"
#include "loader/Types.hpp"
#include "player/Encryption.hpp"
#include "player/FileUtilities.hpp"
#include "player/GameConsts.hpp"

namespace fs = std::filesystem;
namespace UrlPolicy = host::net::UrlPolicy;

namespace {

// The first call does the work once: it makes the folder, registers it as the content base and
// keeps its canonical path for later calls. The canonical form matters because a temp directory
// reached through a symlink would otherwise not match the canonical paths in CheckAddress.
const fs::path& ContentFolder() {
  static const fs::path folder = [] {
    const fs::path made = fs::temp_directory_path() / "tiles-fuzz-content";
    std::error_code ec;
    fs::create_directories(made / "songs", ec);
    UrlPolicy::SetContentBase(made.string());
    return fs::weakly_canonical(made);
  }();
  return folder;
}

void CheckAddress(std::string_view url) {
  const host::net::UrlCheck check = UrlPolicy::Check(url);
  if (!check.allowed) return;
  const std::string scheme = UrlPolicy::SchemeOf(check.url);
  // Web addresses need no folder check; of the other schemes only file may be allowed.
  if (scheme == "http" || scheme == "https") return;
  if (scheme != "file") __builtin_trap();
  // An allowed local file must lie inside the content folder.
  const fs::path path = UrlPolicy::PathOfFileUrl(check.url);
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(path, ec);
  // Whole path components are compared, so a sibling such as tiles-fuzz-content2 does not count as
  // inside. Reaching the end of the folder's components means they all matched; if canonicalising
  // failed, the empty path mismatches at once and traps.
  const auto [a, b] = std::mismatch(ContentFolder().begin(), ContentFolder().end(),
                                    canonical.begin(), canonical.end());
  if (a != ContentFolder().end()) __builtin_trap();
}

void CheckDatabase(const std::string& text) {
  std::string error;
  auto db = FileUtilities::JSONSerializer::Deserialize<DownloadedAssetDatabase>(text, &error);
  if (!db) return;
  // The input is not the reference, since its spacing may differ from written text; the first
  // written text is.
  const std::string first = FileUtilities::JSONSerializer::Serialize(*db);
  auto again = FileUtilities::JSONSerializer::Deserialize<DownloadedAssetDatabase>(first, &error);
  if (!again || FileUtilities::JSONSerializer::Serialize(*again) != first) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  host::Log::SetLevel(host::LogLevel::Error);
  ContentFolder();
  const std::string input(reinterpret_cast<const char*>(data), size);
  CheckAddress(input);
  CheckAddress("songs/" + input);
  CheckDatabase(input);
  // A reason is a short line for the log, whatever the body.
  if (SongAudioCheck::CutShortReason(input).size() > 200) std::abort();
  std::string why;
  if (auto plain = Encryption::TryDecrypt(input, GameConsts::AssetDatabasePassPhrase(), &why)) {
    CheckDatabase(*plain);
  }
  return 0;
}
