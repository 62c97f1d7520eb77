// All-or-nothing file writes: a temporary file in the same folder, flushed, renamed over the old.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// Writes `bytes` to `path` so that a crash at any moment leaves either the old or the new file.
// Creates missing parent folders. A symbolic link at `path` is kept: the write goes to the file
// it points to. Returns an empty string on success, else the error text.
std::string WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);
// Removes temporaries left in `folder` and every folder below it by writes that a crash
// interrupted; a temporary whose writer is still running stays. Returns how many went.
int SweepStaleTemporaries(const std::filesystem::path& folder);

// Why a stored file gave no bytes.
enum class ReadFailure {
  None,
  Missing,     // no such file
  NotRegular,  // a folder, a FIFO, a device...
  TooLarge,    // over the caller's cap
  Unreadable,  // no permission, an I/O error
};
struct FileRead {
  std::optional<std::string> bytes;
  ReadFailure failure = ReadFailure::None;
  std::string reason;  // for the log; empty when read
  explicit operator bool() const { return bytes.has_value(); }
};
// Stored files beyond this size are refused unless the caller allows more.
inline constexpr std::uintmax_t kMaxStoredFileBytes = 512ull << 20;
// Reads a whole regular file without ever blocking in open() (a FIFO is refused, not waited on)
// and refuses one above `maxBytes` before reading it.
FileRead ReadStoredFile(const std::filesystem::path& path,
                        std::uintmax_t maxBytes = kMaxStoredFileBytes);
// The whole file (as ReadStoredFile), or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);
// `path` moved aside to the first free name of `path` + `suffix`, then + ".1", ".2"... (at most
// `maxCopies`); the new path, or nothing when it could not be moved.
std::optional<std::filesystem::path> MoveAsideNumbered(const std::filesystem::path& path,
                                                       std::string_view suffix,
                                                       int maxCopies = 100);

}  // namespace host
