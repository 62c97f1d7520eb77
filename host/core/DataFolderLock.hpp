// One running copy of the game per data folder: an exclusive lock held for the process's life.
#pragma once

#include <filesystem>
#include <string>

namespace host {

class DataFolderLock {
 public:
  // Takes the lock on `folder` without waiting; empty on success, else what stopped it (another
  // copy holding it is said in so many words). The lock goes when the process ends, however it
  // ends, so a crash never leaves the folder locked.
  static std::string Acquire(const std::filesystem::path& folder);
  static void Release();
};

}  // namespace host
