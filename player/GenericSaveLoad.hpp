// Write and read paths for texts kept in the encoded-text form (the cached configuration tables).
#pragma once

#include <optional>
#include <string>
#include <string_view>

class GenericSaveLoad {
 public:
  // EncodeData, then SaveFile relative to the data folder; nothing happens for absent data.
  // False when the write failed (already logged).
  static bool SaveTextToFile(std::optional<std::string_view> data, std::string_view fileName);
  // LoadFile, then DecodeData; nothing when the file is missing.
  static std::optional<std::string> LoadTextFromFile(std::string_view fileName);
};
