// Songs that are still decoding when they play: a load hands the song over after its first
// seconds, and what plays is exactly what a fully decoded song plays.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "native/LowLatencyPlayer/LowLatencyPlayer.h"
#include "tests/native/TestSignals.hpp"
#include "tests/support/HostTest.hpp"

namespace {

namespace fs = std::filesystem;
using namespace test_signals;

constexpr int kBuffer = 256;
constexpr double kSongSeconds = 40.0;

// Songs shared by every test of the suite: encoding them takes a while.
struct Songs {
  fs::path dir;
  fs::path mp3;       // 44.1 kHz with the encoder's gapless tag
  fs::path untagged;  // 44.1 kHz, no tag: its length comes from a scan
  fs::path vbr;       // 44.1 kHz, variable bitrate, tagged
  fs::path marked;    // 48 kHz WAV, every frame numbered
  fs::path chords48;  // 48 kHz WAV
  bool haveMp3 = false;
};

Songs& S() {
  static Songs songs = [] {
    Songs s;
    s.dir = testing_support::MakeTempFolder("llp-progressive");
    const fs::path wav = s.dir / "chords44.wav";
    WriteChords(wav, 44100, kSongSeconds);
    s.mp3 = s.dir / "chords.mp3";
    s.untagged = s.dir / "untagged.mp3";
    s.vbr = s.dir / "vbr.mp3";
    auto lame = [&](const std::string& options, const fs::path& out) {
      const std::string command =
          "lame --quiet " + options + " '" + wav.string() + "' '" + out.string() + "'";
      return std::system(command.c_str()) == 0;
    };
    s.haveMp3 = EncodeMp3(wav, s.mp3) && lame("-t -b 128", s.untagged) && lame("-V 4", s.vbr);
    s.marked = s.dir / "marked.wav";
    WriteMarkedSignal(s.marked, 48000, kSongSeconds);
    s.chords48 = s.dir / "chords48.wav";
    WriteChords(s.chords48, 48000, kSongSeconds);
    return s;
  }();
  return songs;
}

// The songs' folder goes when the test program ends.
class RemoveSongs : public ::testing::Environment {
 public:
  void TearDown() override {
    std::error_code ec;
    if (!S().dir.empty()) fs::remove_all(S().dir, ec);
  }
};
[[maybe_unused]] const ::testing::Environment* const removeSongs =
    ::testing::AddGlobalTestEnvironment(new RemoveSongs);

// Log lines seen; a wait for the decoder releases a held worker from inside the log call, so a
// test knows the play really found its position not yet decoded.
std::atomic<int> waitsSeen{0};
void ReleaseOnWait(int, const char* text) {
  if (std::strncmp(text, "Waiting for the song to decode", 30) == 0) {
    waitsSeen.fetch_add(1);
    LLP_HoldDecoding(0);
  }
}

class ProgressiveLoadTest : public ::testing::Test {
 protected:
  void TearDown() override {
    LLP_HoldDecoding(0);
    LLP_SetLogFunction(nullptr);
    LLP_Shutdown();
  }
  static std::vector<float> Pull(int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    for (int at = 0; at < frames; at += kBuffer) {
      LLP_Render(out.data() + at * 2, std::min(kBuffer, frames - at));
    }
    return out;
  }
  // Bounded: the worker is a real thread.
  static bool WaitFullyDecoded() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (LLP_GetDecodedMs() < GetDurationMs()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // What a fully decoded song plays from `ms` at `tempo`.
  static std::vector<float> Reference(const fs::path& song, int rate, double ms, float tempo,
                                      int frames) {
    LLP_UseCaptureSink(rate, kBuffer);
    EXPECT_NE(LoadMusic(song.c_str()), 0);
    EXPECT_TRUE(WaitFullyDecoded());
    PlayAtPositionWithVolumeAndTempo(ms, 1.0f, tempo, 250.0f);
    return Pull(frames);
  }
};

TEST_F(ProgressiveLoadTest, APlayIntoTheUndecodedPartWaitsAndPlaysExactlyTheFullDecode) {
  struct Case {
    const char* name;
    fs::path song;
    int rate;  // of the capture output
    double ms;
    float tempo;
    bool mp3;
  };
  const std::vector<Case> cases = {
      {"wav at its own rate", S().marked, 48000, 31234.0, 1.0f, false},
      {"mp3 at its own rate", S().mp3, 44100, 35000.0, 1.0f, true},
      {"mp3 converted on the worker", S().mp3, 48000, 35000.0, 1.0f, true},
      {"mp3 stretched", S().mp3, 44100, 20000.0, 1.3f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.mp3 && !S().haveMp3) continue;
    // Half a second: the song a second past the position is decoded when the play returns.
    const int frames = c.rate / 2;
    const std::vector<float> reference = Reference(c.song, c.rate, c.ms, c.tempo, frames);

    LLP_UseCaptureSink(c.rate, kBuffer);
    LLP_HoldDecoding(1);
    ASSERT_NE(LoadMusic(c.song.c_str()), 0);
    const double decodedAtLoad = LLP_GetDecodedMs();
    EXPECT_GE(decodedAtLoad, 2900.0);  // the first seconds, nothing like the position
    EXPECT_LT(decodedAtLoad, 6000.0);
    LLP_SetLogFunction(&ReleaseOnWait);
    waitsSeen.store(0);
    PlayAtPositionWithVolumeAndTempo(c.ms, 1.0f, c.tempo, 250.0f);
    LLP_SetLogFunction(nullptr);
    EXPECT_EQ(waitsSeen.load(), 1);
    EXPECT_GT(LLP_GetDecodedMs(), c.ms);  // the play returned once its part was decoded
    EXPECT_DOUBLE_EQ(GetCurrentPositionMs(), c.ms);
    const std::vector<float> out = Pull(frames);
    // From the very first frame: nothing skipped, nothing silent, no sample different.
    for (std::size_t i = 0; i < out.size(); ++i) {
      ASSERT_EQ(out[i], reference[i]) << "sample " << i;
    }
    if (c.song == S().marked) {
      EXPECT_EQ(MarkOf(out.data()), std::llround(c.ms * 48));
    }
  }
}

TEST_F(ProgressiveLoadTest, APlayAheadOfTheDecoderHoldsInSilenceAndGoesOnWhereItStopped) {
  // The audio thread's own guard, when a wait gave up: past the decoded frames it plays
  // silence, holds the position, and then plays the very next frame once it is there.
  LLP_UseCaptureSink(48000, kBuffer);
  LLP_HoldDecoding(1);
  ASSERT_NE(LoadMusic(S().marked.c_str()), 0);
  const std::int64_t decoded = std::llround(LLP_GetDecodedMs() * 48);
  ASSERT_LT(decoded, 48000 * 10);
  PlayAtPositionWithVolumeAndTempo(0.0, 1.0f, 1.0f, 250.0f);
  // Play up to the decoded end and two buffers past it.
  const int beyond = static_cast<int>((decoded / kBuffer + 2) * kBuffer);
  std::vector<float> out = Pull(beyond);
  for (std::int64_t i = 0; i < decoded; ++i) ASSERT_EQ(MarkOf(&out[i * 2]), i) << "frame " << i;
  for (std::size_t i = static_cast<std::size_t>(decoded) * 2; i < out.size(); ++i) {
    ASSERT_EQ(out[i], 0.0f) << "past the decoded part at sample " << i;
  }
  EXPECT_DOUBLE_EQ(GetCurrentPositionMs(), decoded / 48.0);
  EXPECT_EQ(IsPlaying(), 1);
  LLP_HoldDecoding(0);
  ASSERT_TRUE(WaitFullyDecoded());
  out = Pull(kBuffer * 4);
  for (int i = 0; i < kBuffer * 4; ++i) ASSERT_EQ(MarkOf(&out[i * 2]), decoded + i) << i;
}

TEST_F(ProgressiveLoadTest, TheLengthIsKnownAtOnceAndIsTheFullDecodesLength) {
  struct Case {
    const char* name;
    fs::path song;
    int rate;
    bool mp3;
  };
  const std::vector<Case> cases = {
      {"wav", S().chords48, 48000, false},
      {"wav converted", S().chords48, 44100, false},
      {"tagged mp3", S().mp3, 44100, true},
      {"tagged mp3 converted", S().mp3, 48000, true},
      {"untagged mp3 converted", S().untagged, 48000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.mp3 && !S().haveMp3) continue;
    LLP_UseCaptureSink(c.rate, kBuffer);
    LLP_HoldDecoding(1);
    ASSERT_NE(LoadMusic(c.song.c_str()), 0);
    const double atOnce = GetDurationMs();
    EXPECT_LT(LLP_GetDecodedMs(), atOnce / 2);
    LLP_HoldDecoding(0);
    ASSERT_TRUE(WaitFullyDecoded());
    EXPECT_DOUBLE_EQ(GetDurationMs(), atOnce);
    // The gapless tag trims the encoder's delay and padding: the source's own length.
    if (c.song != S().untagged) {
      EXPECT_DOUBLE_EQ(atOnce, kSongSeconds * 1000.0);
    }
    // The last frame of the song plays, and then it ends there.
    PlayAtPositionWithVolumeAndTempo(atOnce - 100.0, 1.0f, 1.0f, 250.0f);
    Pull(c.rate / 5);
    EXPECT_EQ(IsPlaying(), 0);
    EXPECT_NEAR(GetCurrentPositionMs(), atOnce, 0.05);
  }
}

TEST_F(ProgressiveLoadTest, AFileCutShortGetsItsShorterLengthAndANote) {
  if (!S().haveMp3) GTEST_SKIP() << "lame is not installed";
  struct Case {
    const char* name;
    fs::path whole;
    bool knownAtOnce;  // a constant bitrate tells from the file's size
  };
  static std::vector<std::string> warnings;
  for (const Case& c :
       {Case{"constant bitrate", S().mp3, true}, Case{"variable bitrate", S().vbr, false}}) {
    SCOPED_TRACE(c.name);
    const fs::path cut = S().dir / "cut.mp3";
    fs::copy_file(c.whole, cut, fs::copy_options::overwrite_existing);
    fs::resize_file(cut, fs::file_size(c.whole) / 2);
    LLP_UseCaptureSink(44100, kBuffer);
    warnings.clear();
    LLP_SetLogFunction([](int level, const char* text) {
      if (level >= 2) warnings.push_back(text);
    });
    LLP_HoldDecoding(1);
    ASSERT_NE(LoadMusic(cut.c_str()), 0);
    const double atOnce = GetDurationMs();
    if (c.knownAtOnce) {
      EXPECT_NEAR(atOnce, kSongSeconds * 500.0, 1000.0);
    } else {
      EXPECT_DOUBLE_EQ(atOnce, kSongSeconds * 1000.0);  // what the tag announces
    }
    // A play past the cut waits for the decoder to find the end, then ends the song.
    LLP_HoldDecoding(0);
    PlayAtPositionWithVolumeAndTempo(30000.0, 1.0f, 1.0f, 250.0f);
    ASSERT_TRUE(WaitFullyDecoded());
    EXPECT_NEAR(GetDurationMs(), kSongSeconds * 500.0, 1000.0);
    if (c.knownAtOnce) {
      EXPECT_DOUBLE_EQ(GetDurationMs(), atOnce);
    }
    Pull(kBuffer * 2);
    EXPECT_EQ(IsPlaying(), 0);
    EXPECT_LE(GetCurrentPositionMs(), GetDurationMs());
    LLP_SetLogFunction(nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("is truncated; playing what decoded"), std::string::npos);
  }
}

TEST_F(ProgressiveLoadTest, LoadingReleasingAndShuttingDownWhileWorkersDecode) {
  if (!S().haveMp3) GTEST_SKIP() << "lame is not installed";
  // With an audio thread rendering all along: loads replace songs mid-decode, releases drop
  // them, plays wait for their part.
  LLP_UseCaptureSink(48000, kBuffer);
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    std::vector<float> buffer(kBuffer * 2);
    while (!stop.load()) LLP_Render(buffer.data(), kBuffer);
  });
  for (int i = 0; i < 30; ++i) {
    ASSERT_NE(LoadMusic(S().mp3.c_str()), 0);
    if (i % 3 == 0) PlayAtPositionWithVolumeAndTempo(25000.0, 1.0f, 1.0f + (i % 2) * 0.3f, 250.0f);
    if (i % 2 == 0) Release();
    ASSERT_NE(LoadMusic(S().chords48.c_str()), 0);
    EXPECT_DOUBLE_EQ(GetDurationMs(), kSongSeconds * 1000.0);
    EXPECT_LE(GetCurrentPositionMs(), GetDurationMs());
  }
  stop.store(true);
  audio.join();
  // Without rendering the engine keeps each replaced song until the output closes.
  for (int i = 0; i < 10; ++i) {
    LLP_UseCaptureSink(i % 2 == 0 ? 48000 : 44100, kBuffer);
    ASSERT_NE(LoadMusic(S().mp3.c_str()), 0);
    ASSERT_NE(LoadMusic(S().untagged.c_str()), 0);
    if (i % 3 == 0) LLP_Shutdown();
  }
}

TEST(ProgressiveLoadOutputs, RealTimeOutputsReopenAtTheSongsRateAndKeepTheSettings) {
  const fs::path dir = testing_support::MakeTempFolder("llp-rate");
  WriteTone(dir / "tone44.wav", 44100, 5.0, 440.0);
  for (const char* sink : {"null", "device"}) {
    SCOPED_TRACE(sink);
    LLP_Shutdown();
    setenv("TILES_AUDIO_SINK", sink, 1);
    Initialize(2 * 48000, 256);
    unsetenv("TILES_AUDIO_SINK");
    SetLoop(1);
    SetVolume(0.5f);
    int kind = 0, rate = 0, kindAfter = 0;
    LLP_GetOutputInfo(&kind, &rate, nullptr, nullptr);
    EXPECT_EQ(rate, 48000);
    ASSERT_NE(LoadMusic((dir / "tone44.wav").c_str()), 0);
    LLP_GetOutputInfo(&kindAfter, &rate, nullptr, nullptr);
    EXPECT_EQ(kindAfter, kind);
    EXPECT_EQ(rate, 44100);
    EXPECT_DOUBLE_EQ(GetDurationMs(), 5000.0);
    EXPECT_FLOAT_EQ(GetVolume(), 0.5f);
    // The loop setting went over to the new output: a play near the end wraps round.
    PlayAtPositionWithVolumeAndTempo(4900.0, 0.5f, 1.0f, 250.0f);
    const auto start = std::chrono::steady_clock::now();
    while (GetCurrentPositionMs() >= 4000.0 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_LT(GetCurrentPositionMs(), 4000.0);
    EXPECT_EQ(IsPlaying(), 1);
  }
  // A capture output keeps its rate: the song is converted instead.
  LLP_UseCaptureSink(48000, 256);
  ASSERT_NE(LoadMusic((dir / "tone44.wav").c_str()), 0);
  int rate = 0;
  LLP_GetOutputInfo(nullptr, &rate, nullptr, nullptr);
  EXPECT_EQ(rate, 48000);
  PlayAtPositionWithVolumeAndTempo(1000.0, 1.0f, 1.0f, 250.0f);
  std::vector<float> out(256 * 94 * 2);
  for (int at = 0; at < 256 * 94; at += 256) LLP_Render(out.data() + at * 2, 256);
  EXPECT_NEAR(DominantFrequency(LeftChannel(out), 48000, 300.0, 800.0), 440.0, 3.0);
  LLP_Shutdown();
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
