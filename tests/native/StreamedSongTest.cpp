// Long songs stream: the song player decodes a bounded ring ahead of where it plays, and what it
// plays through moves, loops and tempo is what a song decoded whole plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "native/LowLatencyPlayer/LowLatencyPlayer.h"
#include "tests/native/TestSignals.hpp"
#include "tests/support/AllocationCounter.hpp"
#include "tests/support/HostTest.hpp"

namespace {

namespace fs = std::filesystem;
using namespace test_signals;

constexpr int kBuffer = 256;
constexpr double kSongSeconds = 40.0;
// Songs over four seconds stream through a four-second ring here (a tenth of the song).
constexpr double kWindowMs = 4000.0;

struct Songs {
  fs::path dir;
  fs::path marked;  // 48 kHz, every frame numbered
  fs::path mp3;     // 44.1 kHz chords
  bool haveMp3 = false;
};

Songs& S() {
  static Songs songs = [] {
    Songs s;
    s.dir = testing_support::MakeTempFolder("llp-streamed");
    s.marked = s.dir / "marked.wav";
    WriteMarkedSignal(s.marked, 48000, kSongSeconds);
    const fs::path wav = s.dir / "chords.wav";
    WriteChords(wav, 44100, kSongSeconds);
    s.mp3 = s.dir / "chords.mp3";
    s.haveMp3 = EncodeMp3(wav, s.mp3);
    return s;
  }();
  return songs;
}

class RemoveSongs : public ::testing::Environment {
 public:
  void TearDown() override {
    std::error_code ec;
    if (!S().dir.empty()) fs::remove_all(S().dir, ec);
  }
};
[[maybe_unused]] const ::testing::Environment* const removeSongs =
    ::testing::AddGlobalTestEnvironment(new RemoveSongs);

class StreamedSongTest : public ::testing::Test {
 protected:
  void SetUp() override { LLP_SetStreamWindowMs(kWindowMs); }
  void TearDown() override {
    LLP_SetStreamWindowMs(0.0);
    LLP_Shutdown();
  }
  static std::vector<float> Pull(int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    for (int at = 0; at < frames; at += kBuffer) {
      LLP_Render(out.data() + at * 2, std::min(kBuffer, frames - at));
    }
    return out;
  }
  // Pulls `frames` and checks that they carry the marks from `first` on, wrapping at the song's
  // end when `wrap` is set. Returns the first frame that did not.
  static std::int64_t CheckMarks(std::int64_t first, std::int64_t frames, bool wrap) {
    const auto length = static_cast<std::int64_t>(kSongSeconds * 48000);
    std::int64_t at = 0;
    while (at < frames) {
      const int n = static_cast<int>(std::min<std::int64_t>(48000, frames - at));
      const std::vector<float> out = Pull(n);
      for (int i = 0; i < n; ++i) {
        std::int64_t want = first + at + i;
        if (wrap) want %= length;
        if (MarkOf(&out[static_cast<std::size_t>(i) * 2]) != want) return at + i;
      }
      at += n;
    }
    return frames;
  }
};

TEST_F(StreamedSongTest, PlaysThroughFromTheStartInBoundedMemoryAndStopsAtTheEnd) {
  LLP_UseCaptureSink(48000, kBuffer);
  const auto length = static_cast<std::int64_t>(kSongSeconds * 48000);
  long long peak = 0;
  std::int64_t good = 0;
  {
    testing_support::AllocationCounter::Start();
    ASSERT_NE(LoadMusic(S().marked.c_str()), 0);
    EXPECT_DOUBLE_EQ(GetDurationMs(), kSongSeconds * 1000.0);
    PlayAtPositionWithVolumeAndTempo(0.0, 1.0f, 1.0f, 250.0f);
    good = CheckMarks(0, length, false);
    peak = testing_support::AllocationCounter::PeakBytes();
    testing_support::AllocationCounter::Stop();
  }
  EXPECT_EQ(good, length) << "the marks broke at frame " << good;
  // The whole song would take 7.7 MB; the ring takes 0.77 MB and a block or two beside it.
  EXPECT_LT(peak, 2'000'000);
  Pull(kBuffer);
  EXPECT_EQ(IsPlaying(), 0);
  EXPECT_DOUBLE_EQ(GetCurrentPositionMs(), kSongSeconds * 1000.0);
  // A play after the end starts again from the start.
  PlayPause(1);
  EXPECT_EQ(CheckMarks(0, 48000 * 6, false), 48000 * 6);
}

TEST_F(StreamedSongTest, MovesAnywhereStartExactlyAtTheirFrame) {
  LLP_UseCaptureSink(48000, kBuffer);
  ASSERT_NE(LoadMusic(S().marked.c_str()), 0);
  struct Move {
    const char* name;
    double ms;
    bool play;  // a positioned play, or a move that keeps playing
  };
  // In this order: far ahead, back to the start, a little ahead inside the ring, a little back
  // inside it, into its last second, and close to the song's end.
  const std::vector<Move> moves = {
      {"far ahead", 30000.0, true},           {"back near the start", 1000.0, true},
      {"ahead in the ring", 3500.0, false},   {"back in the ring", 3400.0, true},
      {"ahead past the ring", 9000.0, false}, {"near the end", 39200.0, true},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(m.name);
    if (m.play) {
      PlayAtPositionWithVolumeAndTempo(m.ms, 1.0f, 1.0f, 250.0f);
    } else {
      SetPositionMs(m.ms, 0);
    }
    EXPECT_DOUBLE_EQ(GetCurrentPositionMs(), m.ms);
    const auto first = std::llround(m.ms * 48);
    const std::int64_t frames = std::min<std::int64_t>(48000 * 3 / 2, 40 * 48000 - first);
    // The move's crossfade touches its first frames; every frame after it is exact.
    Pull(128);
    EXPECT_EQ(CheckMarks(first + 128, frames - 128, false), frames - 128);
  }
}

TEST_F(StreamedSongTest, LoopsAcrossTheEndAndStreamsOnFromTheStart) {
  LLP_UseCaptureSink(48000, kBuffer);
  ASSERT_NE(LoadMusic(S().marked.c_str()), 0);
  SetLoop(1);
  PlayAtPositionWithVolumeAndTempo(38500.0, 1.0f, 1.0f, 250.0f);
  const std::int64_t frames = 48000 * 8;  // 1.5 s to the end, then two rings' worth
  EXPECT_EQ(CheckMarks(38500 * 48, frames, true), frames);
  EXPECT_EQ(IsPlaying(), 1);
  EXPECT_NEAR(GetCurrentPositionMs(), 38500.0 + 8000.0 - 40000.0, 1e-6);
}

// What a whole decode plays from `ms` at `tempo` into an output at `rate`.
std::vector<float> PlayedFrom(const fs::path& song, double windowMs, int rate, double ms,
                              float tempo, int frames) {
  LLP_SetStreamWindowMs(windowMs);
  LLP_UseCaptureSink(rate, kBuffer);
  EXPECT_NE(LoadMusic(song.c_str()), 0);
  PlayAtPositionWithVolumeAndTempo(ms, 1.0f, tempo, 250.0f);
  std::vector<float> out(static_cast<std::size_t>(frames) * 2);
  for (int at = 0; at < frames; at += kBuffer) {
    LLP_Render(out.data() + at * 2, std::min(kBuffer, frames - at));
  }
  return out;
}

TEST_F(StreamedSongTest, Mp3MovesPlayWhatTheWholeDecodePlays) {
  if (!S().haveMp3) GTEST_SKIP() << "lame is not installed";
  struct Case {
    const char* name;
    int rate;
    double ms;
    float tempo;
  };
  const std::vector<Case> cases = {
      {"at its own rate", 44100, 27000.0, 1.0f},
      {"converted to 48 kHz", 48000, 27000.0, 1.0f},
      {"converted, from the start", 48000, 0.0, 1.0f},
      {"stretched", 44100, 13000.0, 1.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int frames = c.rate * 2;  // two seconds: past the end of the first block decoded
    const std::vector<float> whole = PlayedFrom(S().mp3, 0.0, c.rate, c.ms, c.tempo, frames);
    const std::vector<float> streamed =
        PlayedFrom(S().mp3, kWindowMs, c.rate, c.ms, c.tempo, frames);
    // The decoder seeks and the rate filter starts on its grid ahead of the target, so no
    // sample differs.
    std::size_t differing = 0;
    float worst = 0.0f;
    for (std::size_t i = 0; i < whole.size(); ++i) {
      if (whole[i] != streamed[i]) ++differing;
      worst = std::max(worst, std::abs(whole[i] - streamed[i]));
    }
    EXPECT_EQ(differing, 0u) << "worst difference " << worst;
  }
}

TEST_F(StreamedSongTest, AFileCutShortStreamsToWhereItsAudioEndsAndStops) {
  if (!S().haveMp3) GTEST_SKIP() << "lame is not installed";
  // Half the file: its tag still announces the whole length; a scan finds the shorter one.
  std::string bytes;
  {
    std::ifstream in(S().mp3, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const fs::path half = S().dir / "half.mp3";
  std::ofstream(half, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  LLP_UseCaptureSink(44100, kBuffer);
  ASSERT_NE(LoadMusic(half.c_str()), 0);
  PlayAtPositionWithVolumeAndTempo(0.0, 1.0f, 1.0f, 250.0f);
  Pull(44100 * 25);
  EXPECT_EQ(IsPlaying(), 0) << "the song ended where its audio did";
  EXPECT_GT(GetDurationMs(), 15000.0);
  EXPECT_LT(GetDurationMs(), 25000.0);
  EXPECT_DOUBLE_EQ(GetCurrentPositionMs(), GetDurationMs());
}

TEST_F(StreamedSongTest, RenderingAStreamedSongAllocatesNothing) {
  LLP_UseCaptureSink(48000, kBuffer);
  ASSERT_NE(LoadMusic(S().marked.c_str()), 0);
  std::vector<float> buffer(4096 * 2);
  long total = 0;
  auto render = [&](int buffers, int frames) {
    testing_support::AllocationCounter::Start(true);
    for (int i = 0; i < buffers; ++i) LLP_Render(buffer.data(), frames);
    total += testing_support::AllocationCounter::Allocations() +
             testing_support::AllocationCounter::Frees();
    testing_support::AllocationCounter::Stop();
  };
  PlayWithVolumeAndTempo(1.0f, 1.0f);
  render(48000 * 10 / 4096, 4096);  // through two and a half rings
  SetTempo(1.4);
  render(200, 1024);                                              // the stretcher
  PlayAtPositionWithVolumeAndTempo(35000.0, 1.0f, 1.0f, 250.0f);  // a new run
  render(400, 256);
  SetLoop(1);
  render(48000 * 6 / 4096, 4096);  // across the end
  EXPECT_EQ(total, 0);
}

}  // namespace
