// Start-up checks of the data folder and the screenshot file.
#include "app/Preflight.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace fs = std::filesystem;

// Two independent checks test a path in steps and stop at the first problem, whose text becomes
// the result. The folder check changes the disk, making missing parents too, while the screenshot
// check only looks.
std::string CheckWritableFolder(const fs::path& folder) {
  const std::string name = folder.string();
  if (folder.empty()) return "no folder given";
  std::error_code ec;
  const fs::file_status status = fs::status(folder, ec);
  if (fs::exists(status) && !fs::is_directory(status)) return name + " is not a folder";
  if (!fs::exists(status)) {
    fs::create_directories(folder, ec);
    if (ec) return name + " cannot be made: " + ec.message();
  }
  // Permissions alone do not tell (read-only mounts, /proc, root), so try a file.
  std::string probe = (folder / ".write-check-XXXXXX").string();
  // mkstemp replaces the six X's in place, so probe must be writable and afterwards holds the real
  // name that unlink needs. It creates a new file, never opening an existing one.
  const int fd = mkstemp(probe.data());
  if (fd < 0) return name + " cannot be written to: " + std::strerror(errno);
  close(fd);
  unlink(probe.c_str());
  return {};
}

std::string CheckScreenshotFile(const fs::path& file) {
  std::error_code ec;
  if (fs::is_directory(file, ec)) return file.string() + " is a folder";
  // A bare name such as shot.png has an empty parent path, which would fail the exists test, so
  // the current folder stands in.
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  if (!fs::exists(folder, ec)) return "the folder " + folder.string() + " does not exist";
  if (!fs::is_directory(folder, ec)) return folder.string() + " is not a folder";
  if (access(folder.c_str(), W_OK) != 0) {
    return "the folder " + folder.string() + " cannot be written to: " + std::strerror(errno);
  }
  return {};
}
