// Files the game keeps for itself: names in the writable data folder, whole-file reads and
// all-or-nothing writes, and the two stored text forms (encoded text, pass-phrase files).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/core/AtomicFile.hpp"
#include "host/core/Log.hpp"
#include "util/JsonSerializer.hpp"

class FileUtilities {
 public:
  // The one JSON serializer of the stored records.
  using JSONSerializer = ::JsonSerializer;

  // Data folder + separator + name, the name unchanged.
  static std::filesystem::path GetWritablePath(std::string_view relativeFilePath);

  // The path a name stands for, or nullopt for an empty name. A relative name must stay inside
  // the data folder: one that is absolute or climbs out with ".." is refused (and logged).
  static std::optional<std::filesystem::path> Resolve(std::string_view filePath,
                                                      bool isAbsolutePath);

  // Stored files larger than this are refused unread (no record of the game comes near it).
  static constexpr std::uintmax_t kMaxStoredBytes = 64u << 20;
  // All bytes of the file; nothing for an empty name or a missing or unreadable file.
  static std::optional<std::string> LoadFile(std::string_view filePath,
                                             bool isAbsolutePath = false);
  // As LoadFile, with why nothing was read: missing, not a regular file, too large or
  // unreadable (no permission, an I/O error). Never blocks on a FIFO.
  static host::FileRead ReadStored(std::string_view filePath, bool isAbsolutePath = false);
  // Replaces the file with `bytes` all-or-nothing (a crash leaves the old or the new file),
  // creating missing folders. The full path, or nothing for an empty name or a failed write.
  static std::optional<std::string> SaveFile(std::string_view bytes, std::string_view filePath,
                                             bool isAbsolutePath = false);
  static bool IsFileExist(std::string_view filePath, bool isAbsolutePath = false);
  static void DeleteFile(std::string_view filePath, bool isAbsolutePath = false);

  // Each record's last good copy: `fileName` + ".prev", written with the bytes that just
  // loaded, read back when the record itself is damaged.
  static std::string GoodCopyName(std::string_view fileName);
  static void KeepGoodCopy(std::string_view fileName, std::string_view bytes);
  static std::optional<std::string> LoadGoodCopy(std::string_view fileName);

  // A stored file that could not be read is kept aside under the first free name of
  // `copyName`, `copyName`.1, .2 ... (at most `maxCopies`), so no earlier copy is lost: its
  // `bytes` are written there when they were read, otherwise the file itself is moved.
  struct KeptCopy {
    bool originalSafe = false;          // nothing left to protect: kept aside, or gone meanwhile
    std::optional<std::string> keptAt;  // where it went
  };
  static std::string RejectedCopyName(std::string_view copyName, int index);
  static KeptCopy KeepRejectedCopy(std::string_view fileName, std::string_view copyName,
                                   const std::optional<std::string>& bytes, int maxCopies);

  // The encoded-text form under the build's secret key (the text itself when encryption is off).
  static std::string EncodeData(std::string_view rawText);
  // The decrypted text; the input unchanged when it does not decrypt (a plain JSON file).
  static std::string DecodeData(std::string_view encodeText);

  // The file's text decrypted with `password` (plain text for an empty password); nothing when
  // the file is missing or the decryption gives an empty text.
  static std::optional<std::string> LoadFileWithPassword(std::string_view filePath,
                                                         std::string_view password,
                                                         bool isAbsolutePath = false);
  // Writes the pass-phrase form of `content` (plain for an empty password); result as SaveFile.
  static std::optional<std::string> SaveFileWithPassword(std::string_view content,
                                                         std::string_view filePath,
                                                         std::string_view password,
                                                         bool isAbsolutePath = false);

  // The pass-phrase form's text of a record: its JSON, encrypted unless `password` is empty.
  static std::string PasswordFormOf(std::string_view text, std::string_view password);

  // JSON of the record in the pass-phrase form; nothing happens for absent data.
  template <class T>
  static void SerializeObjectToFile(const T* data, std::string_view fileName,
                                    std::string_view password, bool isAbsoluteFilePath = false) {
    if (data == nullptr) return;
    SaveFile(PasswordFormOf(JSONSerializer::Serialize(*data), password), fileName,
             isAbsoluteFilePath);
  }
  template <class T>
  static void SerializeObjectToFile(const T& data, std::string_view fileName,
                                    std::string_view password, bool isAbsoluteFilePath = false) {
    SerializeObjectToFile(&data, fileName, password, isAbsoluteFilePath);
  }

  // The record read from a pass-phrase file, or nothing (missing, undecryptable, bad JSON),
  // each case logged.
  template <class T>
  static std::optional<T> DeserializeObjectFromFile(std::string_view fileName,
                                                    std::string_view password,
                                                    bool isAbsolutePath = false) {
    std::optional<std::string> text = ReadPasswordText(fileName, password, isAbsolutePath);
    if (!text) return std::nullopt;
    std::string error;
    std::optional<T> record = JSONSerializer::Deserialize<T>(*text, &error);
    if (!record) {
      host::Log::Warning("Failed to de-serialize object for file " + std::string(fileName) + " (" +
                         error + ")");
    }
    return record;
  }

 private:
  // Steps 1-2 of a pass-phrase read, with their log lines.
  static std::optional<std::string> ReadPasswordText(std::string_view fileName,
                                                     std::string_view password,
                                                     bool isAbsolutePath);
};
