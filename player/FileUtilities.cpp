// Whole-file reads and atomic writes under the data folder, and the two stored text forms.
#include "player/FileUtilities.hpp"

#include <system_error>

#include "host/core/AtomicFile.hpp"
#include "host/core/Platform.hpp"
#include "player/Encryption.hpp"
#include "player/GameConsts.hpp"

namespace fs = std::filesystem;

// Joins the two parts without checking the name, so a direct caller such as KeepRejectedCopy must
// pass a relative name. The checks are in Resolve.
fs::path FileUtilities::GetWritablePath(std::string_view relativeFilePath) {
  return host::Platform::DataFolder() / fs::path(std::string(relativeFilePath));
}

// Turns a name into a path for loading, saving, testing and deleting alike. An absolute path is
// taken as given, so the folder rule below covers relative names only.
std::optional<fs::path> FileUtilities::Resolve(std::string_view filePath, bool isAbsolutePath) {
  if (filePath.empty()) return std::nullopt;
  if (isAbsolutePath) return fs::path(std::string(filePath));
  const fs::path name{std::string(filePath)};
  // Joining with "/" drops the left side when the right side is absolute, so such a name would
  // replace the data folder instead of landing in it.
  bool escapes = name.is_absolute() || name.has_root_name();
  for (const auto& part : name) {
    // Compares whole path components: "a..b" passes, while "logs/../x" is refused even though it
    // would end up inside the folder.
    if (part == "..") escapes = true;
  }
  if (escapes) {
    host::Log::Error("Refusing file name outside the data folder: " + std::string(filePath));
    return std::nullopt;
  }
  return GetWritablePath(filePath);
}

std::optional<std::string> FileUtilities::LoadFile(std::string_view filePath, bool isAbsolutePath) {
  return ReadStored(filePath, isAbsolutePath).bytes;
}

host::FileRead FileUtilities::ReadStored(std::string_view filePath, bool isAbsolutePath) {
  std::optional<fs::path> path = Resolve(filePath, isAbsolutePath);
  if (!path) {
    host::FileRead refused;
    // An empty or refused name counts as Missing, like an absent file; only the reason text tells
    // them apart.
    refused.failure = host::ReadFailure::Missing;
    refused.reason = "no file may be named \"" + std::string(filePath) + "\"";
    return refused;
  }
  return host::ReadStoredFile(*path, kMaxStoredBytes);
}

std::optional<std::string> FileUtilities::SaveFile(std::string_view bytes,
                                                   std::string_view filePath, bool isAbsolutePath) {
  std::optional<fs::path> path = Resolve(filePath, isAbsolutePath);
  if (!path) return std::nullopt;
  const std::string error = host::WriteFileAtomic(*path, bytes);
  // WriteFileAtomic reports through its text: empty means the file was written.
  if (!error.empty()) {
    host::Log::Error("SaveFile failed: " + error);
    return std::nullopt;
  }
  return path->string();
}

bool FileUtilities::IsFileExist(std::string_view filePath, bool isAbsolutePath) {
  std::optional<fs::path> path = Resolve(filePath, isAbsolutePath);
  if (!path) return false;
  // With an error code the lookup does not throw; a path that cannot be examined counts as not
  // existing.
  std::error_code ec;
  return fs::exists(*path, ec);
}

void FileUtilities::DeleteFile(std::string_view filePath, bool isAbsolutePath) {
  std::optional<fs::path> path = Resolve(filePath, isAbsolutePath);
  if (!path) return;
  std::error_code ec;
  fs::remove(*path, ec);
  // Removing a file that is not there sets no error, so only a real failure is logged.
  if (ec) host::Log::Warning("DeleteFile failed: " + path->string() + ": " + ec.message());
}

std::string FileUtilities::EncodeData(std::string_view rawText) {
  if (!GameConsts::IsEncypt()) return std::string(rawText);
  return Encryption::Encrypt(rawText, GameConsts::SecretKey());
}

std::string FileUtilities::DecodeData(std::string_view encodeText) {
  if (!GameConsts::IsEncypt()) return std::string(encodeText);
  bool failed = false;
  // The callback can report true once the Base64 decoded and false later for bad padding, so one
  // false is enough to count as failure. Testing for an empty result instead would mistake a
  // correctly encrypted empty text for a failure.
  std::string plain = Encryption::Decrypt(encodeText, GameConsts::SecretKey(), [&](bool ok) {
    if (!ok) failed = true;
  });
  if (failed) return std::string(encodeText);
  return plain;
}

std::string FileUtilities::PasswordFormOf(std::string_view text, std::string_view password) {
  if (password.empty()) return std::string(text);
  return Encryption::Encrypt(text, password);
}

std::optional<std::string> FileUtilities::LoadFileWithPassword(std::string_view filePath,
                                                               std::string_view password,
                                                               bool isAbsolutePath) {
  std::optional<std::string> bytes = LoadFile(filePath, isAbsolutePath);
  if (!bytes) return std::nullopt;
  // Without a password an empty file gives an empty text, not nullopt.
  if (password.empty()) return Encryption::SanitizeUtf8(*bytes);
  std::string text = Encryption::Decrypt(*bytes, password);
  // Decrypt returns "" both on failure and for an encrypted empty text, so the two cannot be told
  // apart here and both give nullopt.
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::string> FileUtilities::SaveFileWithPassword(std::string_view content,
                                                               std::string_view filePath,
                                                               std::string_view password,
                                                               bool isAbsolutePath) {
  return SaveFile(PasswordFormOf(content, password), filePath, isAbsolutePath);
}

std::optional<std::string> FileUtilities::ReadPasswordText(std::string_view fileName,
                                                           std::string_view password,
                                                           bool isAbsolutePath) {
  std::optional<std::string> bytes = LoadFile(fileName, isAbsolutePath);
  if (!bytes) {
    host::Log::Info(std::string(fileName) + " not exist, returning null");
    return std::nullopt;
  }
  // Base64 is plain ASCII, so this leaves a well-formed encrypted file unchanged. For a plain file
  // it ensures that the JSON reader gets valid UTF-8.
  std::string text = Encryption::SanitizeUtf8(*bytes);
  if (!password.empty()) {
    text = Encryption::Decrypt(text, password);
    if (text.empty()) {
      host::Log::Warning("Can't decrypt file " + std::string(fileName));
      return std::nullopt;
    }
  }
  return text;
}

std::string FileUtilities::GoodCopyName(std::string_view fileName) {
  return std::string(fileName) + ".prev";
}

// Expects bytes that have already loaded well, since they replace the copy that a later recovery
// relies on. A failed write is only logged by SaveFile.
void FileUtilities::KeepGoodCopy(std::string_view fileName, std::string_view bytes) {
  const std::string name = GoodCopyName(fileName);
  // Unchanged since the last start: nothing to write.
  if (ReadStored(name).bytes == std::optional<std::string>(std::string(bytes))) return;
  SaveFile(bytes, name);
}

std::optional<std::string> FileUtilities::LoadGoodCopy(std::string_view fileName) {
  return LoadFile(GoodCopyName(fileName));
}

// Index 0 is the bare name: "save.bad" with index 0 stays "save.bad", with index 2 it becomes
// "save.bad.2".
std::string FileUtilities::RejectedCopyName(std::string_view copyName, int index) {
  std::string name(copyName);
  if (index > 0) name += "." + std::to_string(index);
  return name;
}

// Tries the rename first, even when `bytes` is present; writing `bytes` is the fallback, and the
// original then stays in place. With maxCopies 3 the candidates are the bare name, ".1" and ".2".
FileUtilities::KeptCopy FileUtilities::KeepRejectedCopy(std::string_view fileName,
                                                        std::string_view copyName,
                                                        const std::optional<std::string>& bytes,
                                                        int maxCopies) {
  namespace fs = std::filesystem;
  const fs::path original = GetWritablePath(fileName);
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling link still counts as a file to keep
  // aside.
  if (fs::symlink_status(original, ec).type() == fs::file_type::not_found) return {true, {}};
  for (int i = 0; i < maxCopies; ++i) {
    const std::string name = RejectedCopyName(copyName, i);
    const fs::path to = GetWritablePath(name);
    // Only a name known to be absent is used, because a rename may replace an existing target and
    // lose an earlier copy. A name whose status cannot be read counts as taken.
    if (fs::symlink_status(to, ec).type() != fs::file_type::not_found) continue;
    // Moved, not copied: a huge file costs no second copy, and the name is free at once.
    fs::rename(original, to, ec);
    bool kept = !ec;
    // `bytes` is empty when the file could not be read, and then a failed rename leaves nothing to
    // write.
    if (!kept && bytes) kept = SaveFile(*bytes, name).has_value();
    if (!kept) return {};
    return {true, to.string()};
  }
  // Every name is taken: the original stays untouched, and originalSafe is false so the caller
  // knows it is still the only copy.
  return {};
}
