// All-or-nothing writes through a flushed temporary file renamed over the target.
#include "host/core/AtomicFile.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

// Where a write to `path` lands: through any symbolic links, so a link the player made (to a
// synced folder, say) stays a link.
std::filesystem::path WriteTarget(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  // Each pass resolves one link, and the limit of 16 hops ends a cycle of links. A link whose
  // target is missing still resolves to that target, so the write creates the file there.
  fs::path target = path;
  std::error_code ec;
  for (int hops = 0; hops < 16 && fs::is_symlink(target, ec); ++hops) {
    fs::path next = fs::read_symlink(target, ec);
    if (ec) break;
    // A relative link counts from the link's own folder: `/a/save` pointing to `../b/save` gives
    // `/a/../b/save`.
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}

// Signal 0 delivers nothing and only checks that the process exists; EPERM means it does but
// belongs to another user. Zero and negative ids are refused first because kill() reads them as
// process groups.
bool WriterIsRunning(long pid) {
  if (pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

std::string WriteFileAtomic(const std::filesystem::path& asked, std::string_view bytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path path = WriteTarget(asked);
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  // Keeps the names apart when one process writes the same path from several threads.
  static std::atomic<unsigned> counter{0};
  fs::path temp = path;
  // For example `save.json.tmp4242-0`. The temporary sits beside the resolved target because
  // rename() cannot cross file systems. SweepStaleTemporaries parses this form, so the two must
  // change together.
  temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);

  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot create " + temp.string() + ": " + std::strerror(errno);
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The text is taken before close() and unlink(), which may overwrite errno.
      const std::string error = std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return "cannot write " + temp.string() + ": " + error;
    }
    // write() may accept fewer bytes than asked; the loop carries on with the rest.
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  // The data must be on disk before the rename, or a crash could leave the target's name on
  // incomplete contents.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const std::string error = std::strerror(errno);
    ::unlink(temp.c_str());
    return "cannot flush " + temp.string() + ": " + error;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string error = std::strerror(errno);
    ::unlink(temp.c_str());
    return "cannot replace " + path.string() + ": " + error;
  }
  // Make the rename itself durable.
  if (path.has_parent_path()) {
    const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  return {};
}

int SweepStaleTemporaries(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  int removed = 0;
  // A folder that cannot be opened sets `ec`, so the loop never starts and the result is 0.
  for (auto it = fs::recursive_directory_iterator(
           folder, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const auto& entry = *it;
    // Links are tested first because is_regular_file() follows them.
    if (entry.is_symlink(ec) || !entry.is_regular_file(ec)) continue;
    // Our temporaries end in ".tmp<pid>-<counter>".
    const std::string name = entry.path().filename().string();
    const auto at = name.rfind(".tmp");
    if (at == std::string::npos || at == 0) continue;
    // `save.json.tmp4242-7` has `at` 9 and the tail `4242-7`, which splits into pid 4242 and
    // counter 7. A tail such as `1-2-3` fails, since `2-3` is not all digits.
    const std::string tail = name.substr(at + 4);
    const auto dash = tail.find('-');
    const auto digits = [](const std::string& t) {
      return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
    };
    if (dash == std::string::npos || !digits(tail.substr(0, dash)) ||
        !digits(tail.substr(dash + 1))) {
      continue;
    }
    // Another copy of the game (or this one) may be writing it right now.
    if (WriterIsRunning(std::strtol(tail.substr(0, dash).c_str(), nullptr, 10))) continue;
    std::error_code removeError;
    if (fs::remove(entry.path(), removeError)) ++removed;
  }
  return removed;
}

FileRead ReadStoredFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
  FileRead read;
  // Leaves `bytes` unset, which is what makes the result test false.
  const auto fail = [&](ReadFailure failure, std::string reason) {
    read.failure = failure;
    read.reason = path.string() + " " + std::move(reason);
    return read;
  };
  // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // ENOTDIR means a parent in the path is not a folder, so the file cannot exist either.
    if (error == ENOENT || error == ENOTDIR) return fail(ReadFailure::Missing, "does not exist");
    return fail(ReadFailure::Unreadable, std::string("cannot be opened: ") + std::strerror(error));
  }
  struct stat info {};
  // Examines the opened descriptor, not the path, so the checks hold for the very file read below
  // even if the path is replaced meanwhile.
  if (::fstat(fd, &info) != 0) {
    const std::string error = std::strerror(errno);
    ::close(fd);
    return fail(ReadFailure::Unreadable, "cannot be examined: " + error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail(ReadFailure::NotRegular,
                S_ISDIR(info.st_mode) ? "is a folder, not a file" : "is not a regular file");
  }
  const auto size = static_cast<std::uintmax_t>(info.st_size);
  if (size > maxBytes) {
    ::close(fd);
    return fail(ReadFailure::TooLarge, "is too large (" + std::to_string(size) +
                                           " bytes, at most " + std::to_string(maxBytes) + ")");
  }
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(size));
  std::size_t have = 0;
  // Ends at end of file or at the cap. A 10000-byte file with a large cap fills the buffer, which
  // grows to 14096; the next read returns 0 and the resize below trims it back to 10000.
  for (;;) {
    if (have == bytes.size()) {
      // The file may have grown since fstat; read on up to the cap.
      if (bytes.size() >= maxBytes) break;
      bytes.resize(std::min<std::uintmax_t>(maxBytes, bytes.size() + 4096));
    }
    const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      const std::string error = std::strerror(errno);
      ::close(fd);
      return fail(ReadFailure::Unreadable, "cannot be read: " + error);
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(have);
  // An empty file gives an empty string, which still counts as read.
  read.bytes = std::move(bytes);
  return read;
}

std::optional<std::filesystem::path> MoveAsideNumbered(const std::filesystem::path& path,
                                                       std::string_view suffix, int maxCopies) {
  namespace fs = std::filesystem;
  for (int i = 0; i < maxCopies; ++i) {
    fs::path copy = path;
    // With suffix `.bad`, `save.json` tries `save.json.bad`, then `save.json.bad.1`.
    copy += std::string(suffix) + (i == 0 ? "" : "." + std::to_string(i));
    std::error_code ec;
    // rename() would replace an existing file, so only a name known to be free is used.
    // symlink_status() does not follow links, so a dangling link counts as taken.
    if (fs::symlink_status(copy, ec).type() != fs::file_type::not_found) continue;
    // A plain rename: the bytes are not copied, so a huge file costs no second copy.
    if (::rename(path.c_str(), copy.c_str()) == 0) return copy;
    // A failed rename ends the search; later numbers are not tried.
    return std::nullopt;
  }
  return std::nullopt;
}

// Applies the default size cap and drops the failure reason; ReadStoredFile keeps it.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  return ReadStoredFile(path).bytes;
}

}  // namespace host
