// Finding the pictures folder and saving a shared picture there.
#include "social/UserPicturesFolder.hpp"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "host/core/AtomicFile.hpp"

namespace fs = std::filesystem;

std::optional<fs::path> UserPicturesFolder::FromUserDirs(std::string_view text,
                                                         const fs::path& home) {
  std::optional<fs::path> found;
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (!line.starts_with(kKey)) continue;
    line.remove_prefix(kKey.size());
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') continue;
    line = line.substr(1, line.size() - 2);
    std::string value;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      value += line[i];
    }
    fs::path folder;
    if (value.starts_with("$HOME")) {
      const std::string rest = value.substr(5);
      if (!rest.empty() && rest.front() != '/') continue;
      folder = home / fs::path(rest).relative_path();
    } else if (!value.empty() && value.front() == '/') {
      folder = value;
    } else {
      continue;
    }
    folder = folder.lexically_normal();
    if (folder.has_parent_path() && folder.filename().empty()) folder = folder.parent_path();
    found = folder;  // the last line wins, as xdg-user-dir reads it
  }
  return found;
}

fs::path UserPicturesFolder::Folder() {
  if (const char* own = std::getenv("TILES_PICTURES_DIR"); own != nullptr && *own != '\0') {
    return own;
  }
  const char* homeEnv = std::getenv("HOME");
  const fs::path home = homeEnv != nullptr && *homeEnv != '\0' ? fs::path(homeEnv) : fs::path("/");
  const char* configEnv = std::getenv("XDG_CONFIG_HOME");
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
  if (ec) {
    if (error != nullptr) *error = "cannot make " + folder.string() + ": " + ec.message();
    return std::nullopt;
  }
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  for (int n = 0; n < 1000; ++n) {
    const std::string name = std::string("tiles-result-") + stamp +
                             (n == 0 ? std::string() : "-" + std::to_string(n)) + ".png";
    const fs::path path = folder / name;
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
