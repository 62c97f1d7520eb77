// Reads a song's title and artist from its ID3v2 (2.2, 2.3, 2.4) or ID3v1 tag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "music/Types.hpp"

class TagReader {
 public:
  // Bytes read from the start of a file for its ID3v2 tag; a longer tag is read as far as this.
  static constexpr std::size_t kMaxTagBytes = 1 << 20;

  // `head`: the first bytes of the file (an ID3v2 tag there wins); `tail`: its last 128 bytes
  // or fewer (an ID3v1 tag). Anything malformed reads as no tag; never throws.
  static TrackTags Read(std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail);
  // The same for a file on disk (reads at most kMaxTagBytes + 128 bytes of it).
  static TrackTags ReadFile(const std::filesystem::path& path);
  // Size in bytes of the ID3v2 tag at the start of `head` (header, footer included); 0 for none.
  static std::size_t Id3v2Size(std::span<const std::uint8_t> head);
};
