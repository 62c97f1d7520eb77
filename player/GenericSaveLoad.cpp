// Encoded-text files: the write and read halves of FileUtilities' recipe.
#include "player/GenericSaveLoad.hpp"

#include "player/Encryption.hpp"
#include "player/FileUtilities.hpp"

// Saving encodes a text before writing it and loading reverses this, both relative to the data
// folder; absent data is refused before the file is touched.
bool GenericSaveLoad::SaveTextToFile(std::optional<std::string_view> data,
                                     std::string_view fileName) {
  if (!data) return false;
  return FileUtilities::SaveFile(FileUtilities::EncodeData(*data), fileName).has_value();
}

std::optional<std::string> GenericSaveLoad::LoadTextFromFile(std::string_view fileName) {
  std::optional<std::string> bytes = FileUtilities::LoadFile(fileName);
  if (!bytes) return std::nullopt;
  // Text that does not decrypt comes back in its sanitized form, not as the raw bytes.
  return FileUtilities::DecodeData(Encryption::SanitizeUtf8(*bytes));
}
