// Frame walk of MPEG audio and size check of WAV bodies, to catch audio cut short in transit.
#include "loader/SongAudioCheck.hpp"

#include <array>
#include <cstdint>

namespace {

std::uint32_t Byte(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

std::uint32_t LittleEndian32(std::string_view bytes, std::size_t at) {
  return Byte(bytes, at) | Byte(bytes, at + 1) << 8 | Byte(bytes, at + 2) << 16 |
         Byte(bytes, at + 3) << 24;
}

// The length of the MPEG audio frame whose header starts at `at`; 0 when no valid header is
// there or its length is not given by the header (free format).
std::size_t FrameLength(std::string_view bytes, std::size_t at) {
  if (at + 4 > bytes.size()) return 0;
  const std::uint32_t b1 = Byte(bytes, at + 1), b2 = Byte(bytes, at + 2);
  if (Byte(bytes, at) != 0xFF || (b1 & 0xE0) != 0xE0) return 0;
  const std::uint32_t version = (b1 >> 3) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
  const std::uint32_t layer = (b1 >> 1) & 3;    // 1: III, 2: II, 3: I
  const std::uint32_t rateIndex = b2 >> 4, sampleIndex = (b2 >> 2) & 3, padding = (b2 >> 1) & 1;
  if (version == 1 || layer == 0 || rateIndex == 0 || rateIndex == 15 || sampleIndex == 3) {
    return 0;
  }
  static constexpr std::array<std::array<std::uint32_t, 15>, 5> kKbps = {{
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // 1, I
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // 1, II
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // 1, III
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // 2, I
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},          // 2, II and III
  }};
  static constexpr std::array<std::uint32_t, 3> kRates = {44100, 48000, 32000};
  const bool mpeg1 = version == 3;
  const std::size_t table = mpeg1 ? 3 - layer : (layer == 3 ? 3 : 4);
  const std::uint32_t bitRate = kKbps[table][rateIndex] * 1000;
  const std::uint32_t sampleRate = kRates[sampleIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  if (layer == 3) return (12 * bitRate / sampleRate + padding) * 4;
  const std::uint32_t factor = layer == 1 && !mpeg1 ? 72 : 144;
  return factor * bitRate / sampleRate + padding;
}

std::string MpegCutShort(std::string_view bytes) {
  std::size_t at = 0;
  if (bytes.starts_with("ID3") && bytes.size() >= 10) {
    // A tag in front: its size is four 7-bit bytes, after a ten-byte header (and a footer).
    const std::size_t size =
        Byte(bytes, 6) << 21 | Byte(bytes, 7) << 14 | Byte(bytes, 8) << 7 | Byte(bytes, 9);
    at = 10 + size + ((Byte(bytes, 5) & 0x10) != 0 ? 10 : 0);
    if (at > bytes.size()) return "the audio's tag says " + std::to_string(at) + " bytes";
  }
  std::size_t frames = 0;
  while (at < bytes.size()) {
    const std::size_t length = FrameLength(bytes, at);
    if (length == 0) {
      const std::string_view rest = bytes.substr(at);
      // The end of a frame header cut off: the sync bits begun and nothing after them.
      if (frames > 0 && rest.size() < 4 && Byte(rest, 0) == 0xFF) {
        return "the audio ends inside a frame header";
      }
      return {};  // a tag at the end, or bytes the walk cannot follow
    }
    if (at + length > bytes.size()) {
      return "the audio ends inside frame " + std::to_string(frames + 1) + " (" +
             std::to_string(bytes.size() - at) + " of its " + std::to_string(length) + " bytes)";
    }
    at += length;
    ++frames;
  }
  return {};
}

std::string WavCutShort(std::string_view bytes) {
  if (bytes.size() < 12) return "the audio ends inside its header";
  const std::uint64_t riff = LittleEndian32(bytes, 4);
  if (riff + 8 > bytes.size()) {
    return "the audio holds " + std::to_string(bytes.size()) + " of the " +
           std::to_string(riff + 8) + " bytes its header gives";
  }
  return {};
}

}  // namespace

std::string SongAudioCheck::CutShortReason(std::string_view bytes) {
  if (bytes.starts_with("RIFF")) return WavCutShort(bytes);
  if (bytes.starts_with("ID3") || (!bytes.empty() && Byte(bytes, 0) == 0xFF)) {
    return MpegCutShort(bytes);
  }
  return {};
}
