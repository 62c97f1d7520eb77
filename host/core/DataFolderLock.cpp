// The data folder's lock: flock on the folder itself, so no lock file is left behind.
#include "host/core/DataFolderLock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {
namespace {
int heldFd = -1;
}  // namespace

std::string DataFolderLock::Acquire(const std::filesystem::path& folder) {
  Release();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return "cannot open " + folder.string() + ": " + std::strerror(errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) {
      return "another copy of the game is running on the data folder " + folder.string() +
             "; close it first (two copies would overwrite each other's progress)";
    }
    return "cannot lock " + folder.string() + ": " + std::strerror(error);
  }
  heldFd = fd;
  return {};
}

void DataFolderLock::Release() {
  if (heldFd < 0) return;
  ::close(heldFd);
  heldFd = -1;
}

}  // namespace host
