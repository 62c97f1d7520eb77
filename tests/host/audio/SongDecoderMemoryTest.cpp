// Decoded songs keep 16-bit samples, and a load never holds a second full-size copy of the song:
// heap use during a decode is followed with a replaced global operator new.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/audio/AudioClip.hpp"
#include "host/audio/AudioMixer.hpp"
#include "native/LowLatencyPlayer/SongDecoder.hpp"
#include "tests/native/TestSignals.hpp"
#include "tests/support/AllocationCounter.hpp"
#include "tests/support/HostTest.hpp"

namespace {

namespace fs = std::filesystem;

// Peak heap bytes taken while `work` runs, above what was in use when it started.
template <typename Work>
std::int64_t PeakHeapOf(Work&& work) {
  testing_support::AllocationCounter::Start(true);
  work();
  testing_support::AllocationCounter::Stop();
  return testing_support::AllocationCounter::PeakBytes();
}

// A minute of music-like sound (two voices, changing every second) at 44.1 kHz.
void WriteMinute(const fs::path& path) {
  test_signals::WriteWav16(path, 44100, 60LL * 44100, [](std::int64_t i, int c) {
    const double t = i / 44100.0, root = 220.0 * std::pow(2.0, (static_cast<int>(t) % 12) / 12.0);
    const double v =
        std::sin(2 * M_PI * root * t) + 0.4 * std::sin(2 * M_PI * root * (c ? 3 : 2) * t);
    return static_cast<std::int16_t>(9000.0 * v);
  });
}

constexpr std::int64_t kFrames48k = 60LL * 48000;
constexpr std::int64_t kSongBytes = kFrames48k * 2 * 2;  // stereo, 16 bits
// Block buffers of the decoder and resampler, and the slack kept for an exact-length reserve.
constexpr std::int64_t kWorkingBytes = std::int64_t{1} << 20;
constexpr std::int64_t kSlackBytes = 64 * 1024;

TEST(SongDecoderMemory, AMinuteDecodesInto16BitsWithoutASecondCopy) {
  const fs::path dir = testing_support::MakeTempFolder("llp-memory");
  WriteMinute(dir / "minute.wav");
  struct Case {
    const char* name;
    fs::path path;
    int rate;
    std::int64_t frames;
  };
  std::vector<Case> cases = {
      {"wav converted", dir / "minute.wav", 48000, kFrames48k},
      {"wav at its own rate", dir / "minute.wav", 44100, 60LL * 44100},
  };
  if (test_signals::EncodeMp3(dir / "minute.wav", dir / "minute.mp3")) {
    cases.push_back({"mp3 converted", dir / "minute.mp3", 48000, kFrames48k});
    cases.push_back({"mp3 at its own rate", dir / "minute.mp3", 44100, 60LL * 44100});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    llp::DecodeResult result;
    const std::int64_t peakBytes = PeakHeapOf([&] { result = llp::DecodeFile(c.path, c.rate); });
    ASSERT_NE(result.song, nullptr) << result.error;
    const llp::DecodedSong& song = *result.song;
    EXPECT_EQ(song.frames, c.frames);  // still exact to the frame
    EXPECT_DOUBLE_EQ(song.durationMs, 60000.0);
    const std::int64_t bytes = c.frames * 2 * 2;
    const auto held = static_cast<std::int64_t>(song.samples.capacity() * sizeof(song.samples[0]));
    EXPECT_GE(held, bytes);
    EXPECT_LE(held, bytes + kSlackBytes);
    EXPECT_LE(peakBytes, bytes + kSlackBytes + kWorkingBytes);
    EXPECT_GE(peakBytes, bytes) << "the song itself is on the heap: the count sees it";
    EXPECT_TRUE(std::any_of(song.samples.begin(), song.samples.end(),
                            [](std::int16_t v) { return v > 8000; }));
  }
  // A file cut in half gives back what its announced length reserved.
  if (cases.size() == 4) {
    const auto size = fs::file_size(dir / "minute.mp3");
    fs::copy_file(dir / "minute.mp3", dir / "half.mp3");
    fs::resize_file(dir / "half.mp3", size / 2);
    const llp::DecodeResult half = llp::DecodeFile(dir / "half.mp3", 48000);
    ASSERT_NE(half.song, nullptr) << half.error;
    EXPECT_NEAR(half.song->durationMs, 30000.0, 1000.0);
    EXPECT_LE(static_cast<std::int64_t>(half.song->samples.capacity()),
              half.song->frames * 2 + kSlackBytes / 2);
  }
  fs::remove_all(dir);
}

class ClipMemoryTest : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host::AudioMixer::UseCapture(48000, 256);
  }
  void TearDown() override {
    HostTest::TearDown();
    host::AudioMixer::Shutdown();
  }
};

TEST_F(ClipMemoryTest, ClipsFromFilesKeep16BitsAndPlayThemAtFullScale) {
  // Full scale both ways, and a value a float copy would keep but 16 bits round.
  const fs::path wav = dataDir / "edges.wav";
  test_signals::WriteWav16(wav, 48000, 48000, [](std::int64_t i, int c) {
    if (i == 0) return static_cast<std::int16_t>(c == 0 ? 32767 : -32768);
    return static_cast<std::int16_t>(c == 0 ? 1234 : -1);
  });
  std::shared_ptr<host::AudioClip> clip;
  const std::int64_t peakBytes = PeakHeapOf([&] { clip = host::AudioClip::Load(wav); });
  ASSERT_NE(clip, nullptr);
  EXPECT_LE(peakBytes, 48000 * 4 + kSlackBytes + kWorkingBytes);
  EXPECT_LE(static_cast<std::int64_t>(clip->data()->pcm.capacity() * 2), 48000 * 4 + kSlackBytes);
  std::vector<float> out(4 * 2);
  ASSERT_TRUE(clip->GetData(out, 0));
  EXPECT_EQ(out[0], 32767.0f / 32768.0f);
  EXPECT_EQ(out[1], -1.0f);
  EXPECT_EQ(out[2], 1234.0f / 32768.0f);
  EXPECT_EQ(out[3], -1.0f / 32768.0f);
  // The mixer plays the same values.
  host::AudioMixer& mixer = host::AudioMixer::Get();
  const int voice = mixer.AcquireVoice();
  mixer.Play(voice, clip->data(), 1.0f, false, 0, 0);
  std::vector<float> mixed(4 * 2);
  mixer.Render(mixed.data(), 4);
  EXPECT_EQ(mixed, out);
  mixer.ReleaseVoice(voice);
}

}  // namespace
