// Finding the pictures folder and saving a shared picture there.
#include "social/UserPicturesFolder.hpp"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "host/core/AtomicFile.hpp"
#include "host/core/Platform.hpp"

namespace fs = std::filesystem;

// Works on text already read, so the lookup needs neither the disk nor the environment; Folder
// supplies both.
std::optional<fs::path> UserPicturesFolder::FromUserDirs(std::string_view text,
                                                         const fs::path& home) {
  return host::Platform::UserDirFromText(text, "XDG_PICTURES_DIR", home);
}

fs::path UserPicturesFolder::Folder() {
  // A variable that is set but empty counts as unset. A given value is returned as it stands,
  // before HOME is looked at.
  if (const char* own = std::getenv("TILES_PICTURES_DIR"); own != nullptr && *own != '\0') {
    return own;
  }
  const char* homeEnv = std::getenv("HOME");
  // Without HOME the root stands in, which keeps the later paths absolute, such as /Pictures.
  const fs::path home = homeEnv != nullptr && *homeEnv != '\0' ? fs::path(homeEnv) : fs::path("/");
  const char* configEnv = std::getenv("XDG_CONFIG_HOME");
  // The XDG rules have relative paths ignored, hence the test for a leading slash.
  const fs::path config =
      configEnv != nullptr && *configEnv == '/' ? fs::path(configEnv) : home / ".config";
  if (const auto text = host::ReadWholeFile(config / "user-dirs.dirs")) {
    // "$HOME/" alone means the desktop has no pictures folder; the home folder stands in.
    if (auto folder = FromUserDirs(*text, home)) return *folder;
  }
  return home / "Pictures";
}

std::optional<fs::path> UserPicturesFolder::SavePicture(std::string_view png, std::string* error) {
  const fs::path folder = Folder() / kSubFolder;
  std::error_code ec;
  fs::create_directories(folder, ec);
  // A folder that already exists is no error here.
  if (ec) {
    if (error != nullptr) *error = "cannot make " + folder.string() + ": " + ec.message();
    return std::nullopt;
  }
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  // UTC does not repeat an hour when the clocks change, so names keep sorting by time.
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  // The first picture of a second has no suffix and the next ones get -1, -2 and so on up to -999.
  for (int n = 0; n < 1000; ++n) {
    const std::string name = std::string("tiles-result-") + stamp +
                             (n == 0 ? std::string() : "-" + std::to_string(n)) + ".png";
    const fs::path path = folder / name;
    // With `ec` given, a failed check does not throw but yields false, and the write below then
    // reports the reason.
    if (fs::exists(path, ec)) continue;
    if (const std::string why = host::WriteFileAtomic(path, png); !why.empty()) {
      if (error != nullptr) *error = why;
      return std::nullopt;
    }
    return path;
  }
  if (error != nullptr) *error = "too many pictures of this second in " + folder.string();
  return std::nullopt;
}
