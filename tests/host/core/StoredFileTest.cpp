// Reading stored files that are not what they seem, writes through a link, and the data
// folder's lock against a second process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/core/AtomicFile.hpp"
#include "host/core/DataFolderLock.hpp"
#include "tests/support/HostTest.hpp"

namespace {

namespace fs = std::filesystem;
using host::ReadFailure;

// Puts real entries into the test's data folder and checks how the file helpers answer. A table of
// file kinds goes through ReadStoredFile, a symbolic link through WriteFileAtomic, and repeated
// damaged files through MoveAsideNumbered. The folder lock is tried from a forked child, which
// reports by its exit status.
class StoredFileTest : public testing_support::HostTest {};

TEST_F(StoredFileTest, EachKindOfFileIsReadOrRefusedWithoutBlocking) {
  const fs::path file = dataDir / "record";
  struct Case {
    const char* name;
    std::function<void()> make;
    ReadFailure failure;
    // A fragment looked for in the reason. The empty one is found in any text, so it asks nothing
    // of successful reads.
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"a small file", [&] { host::WriteFileAtomic(file, "abc"); }, ReadFailure::None, ""},
      {"an empty file", [&] { host::WriteFileAtomic(file, ""); }, ReadFailure::None, ""},
      {"no file", [] {}, ReadFailure::Missing, "does not exist"},
      {"a FIFO with no writer", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); },
       ReadFailure::NotRegular, "is not a regular file"},
      {"a folder", [&] { fs::create_directories(file / "inside"); }, ReadFailure::NotRegular,
       "is a folder"},
      {"a sparse file over the cap",
       [&] {
         const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
         ASSERT_GE(fd, 0);
         // Extends the file to 1 << 20 = 1048576 bytes without writing data, so the refusal has to
         // come from its size against the cap of 1024.
         ASSERT_EQ(::ftruncate(fd, 1 << 20), 0);
         ::close(fd);
       },
       ReadFailure::TooLarge, "is too large (1048576 bytes, at most 1024)"},
      {"a link to itself", [&] { fs::create_symlink("record", file); }, ReadFailure::Unreadable,
       "cannot be opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // Every case uses the same path, so the entry of the case before must go first. remove_all
    // deletes a link itself without following it, which also clears a link to itself.
    fs::remove_all(file, ec);
    c.make();
    const host::FileRead read = host::ReadStoredFile(file, 1024);
    EXPECT_EQ(read.failure, c.failure) << read.reason;
    // An empty file must still give bytes, of length zero, which keeps it apart from a missing
    // one.
    EXPECT_EQ(read.bytes.has_value(), c.failure == ReadFailure::None);
    EXPECT_NE(read.reason.find(c.reason), std::string::npos) << read.reason;
  }
}

TEST_F(StoredFileTest, AWriteGoesThroughALinkAndMovedAsideCopiesAreNumbered) {
  const fs::path target = dataDir / "elsewhere" / "profile";
  const fs::path link = dataDir / "ProfileService";
  ASSERT_EQ(host::WriteFileAtomic(target, "old"), "");
  fs::create_symlink(target, link);
  // Renaming a temporary over the link would turn it into a regular file and leave "old" in the
  // target; the two checks below catch both.
  ASSERT_EQ(host::WriteFileAtomic(link, "new"), "");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(host::ReadWholeFile(target), "new");

  const fs::path damaged = dataDir / "settings.json";
  for (const char* expected :
       {"settings.json.corrupt", "settings.json.corrupt.1", "settings.json.corrupt.2"}) {
    // The content is the name the copy should get, so reading it back shows which write ended up
    // in which file.
    ASSERT_EQ(host::WriteFileAtomic(damaged, expected), "");
    const auto kept = host::MoveAsideNumbered(damaged, ".corrupt");
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->filename(), expected);
    EXPECT_EQ(host::ReadWholeFile(*kept), expected) << "each earlier copy stays";
    EXPECT_FALSE(fs::exists(damaged));
  }
}

TEST_F(StoredFileTest, TheDataFolderLockKeepsOutASecondProcessUntilReleased) {
  ASSERT_EQ(host::DataFolderLock::Acquire(dataDir), "");
  // Another process (a fork holds its own open of the folder) is refused while it is held.
  auto otherProcessGetsIt = [this] {
    const pid_t child = ::fork();
    // _exit ends the child without running the test program's exit handlers a second time. Status
    // 0 means the lock was obtained, 1 that it was refused.
    if (child == 0) ::_exit(host::DataFolderLock::Acquire(dataDir).empty() ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  EXPECT_FALSE(otherProcessGetsIt());
  host::DataFolderLock::Release();
  EXPECT_TRUE(otherProcessGetsIt());
  EXPECT_NE(host::DataFolderLock::Acquire(dataDir / "missing"), "");
}

}  // namespace
