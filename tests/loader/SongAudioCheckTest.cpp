// The cut-short check of downloaded song audio: every song of the pack reads as whole, the same
// bytes cut anywhere inside a frame do not, and bodies the walk cannot follow are left alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "loader/SongAudioCheck.hpp"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> PackSongs() {
  std::vector<fs::path> songs;
  for (const auto& entry :
       fs::directory_iterator(fs::path(TILES_SOURCE_DIR) / "content" / "pack" / "songs")) {
    if (entry.path().extension() == ".mp3") songs.push_back(entry.path());
  }
  return songs;
}

// A 44-byte WAV header for `dataBytes` of 16-bit mono samples.
std::string WavHeader(std::uint32_t dataBytes) {
  auto le32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  return "RIFF" + le32(36 + dataBytes) + "WAVEfmt " + le32(16) +
         std::string("\x01\x00\x01\x00\x44\xAC\x00\x00\x88\x58\x01\x00\x02\x00\x10\x00", 16) +
         "data" + le32(dataBytes);
}

TEST(SongAudioCheckTest, PackSongsAreWholeAndTheirCutCopiesAreNot) {
  const std::vector<fs::path> songs = PackSongs();
  ASSERT_GE(songs.size(), 5u);
  for (const fs::path& song : songs) {
    SCOPED_TRACE(song.filename().string());
    const std::string bytes = ReadAll(song);
    EXPECT_EQ(SongAudioCheck::CutShortReason(bytes), "");
    // Cut at spots spread over the file, each one byte past a different place in a frame.
    int cutInsideAFrame = 0;
    for (int i = 1; i < 40; ++i) {
      const std::size_t at =
          bytes.size() * static_cast<std::size_t>(i) / 40 + static_cast<std::size_t>(i);
      if (!SongAudioCheck::CutShortReason(std::string_view(bytes).substr(0, at)).empty()) {
        ++cutInsideAFrame;
      }
    }
    // A cut right on a frame's boundary cannot be told from an end (at most one or two here).
    EXPECT_GE(cutInsideAFrame, 37);
  }
}

TEST(SongAudioCheckTest, EachKindOfBodyIsJudgedByItsOwnSizes) {
  const std::string pcm(2000, '\0');
  const std::string mp3 = ReadAll(PackSongs().front());
  // The pack's songs open with a 128 kbit/s, 44.1 kHz frame: 417 bytes, the next header after.
  ASSERT_EQ(mp3.substr(0, 3), "\xFF\xFB\x90");
  ASSERT_EQ(mp3[417], '\xFF');
  // An ID3 tag in front of the first frame: 20 bytes of tag body.
  const std::string tagged =
      std::string("ID3\x03\x00\x00\x00\x00\x00\x14", 10) + std::string(20, 'T') + mp3;
  struct Case {
    const char* name;
    std::string bytes;
    bool whole;
  };
  const std::vector<Case> cases = {
      {"a whole WAV", WavHeader(2000) + pcm, true},
      {"a WAV cut in its samples", WavHeader(2000) + pcm.substr(0, 1200), false},
      {"a WAV cut in its header", WavHeader(2000).substr(0, 10), false},
      {"an MP3 behind a tag", tagged, true},
      {"an MP3 behind a tag, cut", tagged.substr(0, tagged.size() / 2 + 3), false},
      {"a tag that says more than came", tagged.substr(0, 20), false},
      {"an MP3 cut inside its second frame's header", mp3.substr(0, 419), false},
      {"an MP3 of one whole frame", mp3.substr(0, 417), true},
      {"an MP3 with an old tag at its end", mp3 + "TAG" + std::string(125, ' '), true},
      {"an Ogg body (left to the player)", "OggS" + std::string(100, 'x'), true},
      {"text (left to the player)", "<html>busy</html>", true},
      {"nothing", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SongAudioCheck::CutShortReason(c.bytes).empty(), c.whole) << c.name;
  }
}

}  // namespace
