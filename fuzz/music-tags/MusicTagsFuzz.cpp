// Fuzz target: any bytes as a song file's tags (ID3v2 at the start, ID3v1 at the end) and as
// the desktop's user-dirs.dirs. Besides the sanitizers it checks that what is read is text a
// terminal can print: valid UTF-8 without control characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "host/core/Log.hpp"
#include "music/OwnMusicLibrary.hpp"
#include "music/TagReader.hpp"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void RequirePrintable(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    Require(b >= 0x20 && b != 0x7F);
    const std::size_t extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    Require(b < 0x80 || (b >= 0xC2 && b <= 0xF4));
    Require(i + extra < s.size() + (extra == 0 ? 1 : 0));
    for (std::size_t k = 1; k <= extra; ++k) {
      Require((static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80);
    }
    i += extra + 1;
  }
  Require(s.empty() || (s.front() != ' ' && s.back() != ' '));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  host::Log::SetLevel(host::LogLevel::Error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::span<const std::uint8_t> tail = size >= 128 ? bytes.last(128) : bytes;
  const TrackTags tags = TagReader::Read(bytes, tail);
  RequirePrintable(tags.title);
  RequirePrintable(tags.artist);
  const std::size_t tagSize = TagReader::Id3v2Size(bytes);
  Require(tagSize == 0 || tagSize >= 10);

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto folder = OwnMusicLibrary::FolderFromUserDirs(text, "/home/fuzz")) {
    Require(folder->is_absolute());
  }
  return 0;
}
