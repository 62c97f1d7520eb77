// All-or-nothing file writes: a temporary file in the same folder, flushed, renamed over the old.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// Writes `bytes` to `path` so that a crash at any moment leaves either the old or the new file.
// Creates missing parent folders. Returns an empty string on success, else the error text.
std::string WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);
// Removes temporaries left in `folder` (not below it) by writes that a crash interrupted.
// Returns how many went.
int SweepStaleTemporaries(const std::filesystem::path& folder);
// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

}  // namespace host
