// The sound of own MIDI files, rendered with the real synthesizer and General MIDI sound font.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/core/AtomicFile.hpp"
#include "music/MidiSound.hpp"
#include "song/MidiWriter.hpp"
#include "tests/support/HostTest.hpp"

namespace fs = std::filesystem;

namespace {

// Two seconds at 120 beats per minute: a note on every beat, and a drum.
std::vector<std::uint8_t> TwoSeconds() {
  MidiWriter w(480, 1);
  const int t = w.AddTrack();
  w.Tempo(t, 0, 500000);
  for (int beat = 0; beat < 4; ++beat) {
    w.Note(t, 480u * beat, 60 + 2 * beat, 400, 100, 0);
    w.Note(t, 480u * beat, 36, 100, 100, 9);
  }
  return w.Bytes();
}

std::uint32_t Le(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

class MidiSoundTest : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    dir = testing_support::MakeTempFolder("tiles-midi-sound");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
    HostTest::TearDown();
  }
  fs::path dir;
};

TEST_F(MidiSoundTest, RendersTheSongAndItsReleaseIntoAPlayableWav) {
  const std::vector<std::uint8_t> midi = TwoSeconds();
  const fs::path out = dir / "song.wav";
  std::atomic<float> progress{0.0f};
  const Result<bool> made = MidiSound::Render(midi, MidiSound::DefaultSoundFont(), out, &progress);
  ASSERT_TRUE(made) << made.Error();
  EXPECT_EQ(progress.load(), 1.0f);
  const auto bytes = host::ReadWholeFile(out);
  ASSERT_TRUE(bytes.has_value());
  ASSERT_GT(bytes->size(), 44u);
  EXPECT_EQ(bytes->substr(0, 4), "RIFF");
  EXPECT_EQ(bytes->substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le(*bytes, 24), static_cast<std::uint32_t>(MidiSound::kSampleRate));
  EXPECT_EQ(Le(*bytes, 40), bytes->size() - 44);
  const double seconds = static_cast<double>(bytes->size() - 44) / (MidiSound::kSampleRate * 4);
  // The last note ends at 1.9 s; the player stops there or at the end of the track, then the tail.
  EXPECT_GE(seconds, 1.9 + MidiSound::kTailSeconds - 0.1);
  EXPECT_LE(seconds, 2.0 + MidiSound::kTailSeconds + 0.2);
  int peak = 0;
  for (std::size_t i = 44; i + 1 < bytes->size(); i += 2) {
    std::int16_t s;
    std::memcpy(&s, bytes->data() + i, 2);
    peak = std::max(peak, std::abs(static_cast<int>(s)));
  }
  EXPECT_GT(peak, 1000) << "the notes sound";
}

TEST_F(MidiSoundTest, BadInputGivesAReasonAndNoFile) {
  const std::vector<std::uint8_t> midi = TwoSeconds();
  const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'M', 'I', 'D', 'I'};
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    fs::path font;
  };
  const Case cases[] = {
      {"empty", {}, MidiSound::DefaultSoundFont()},
      {"not a MIDI file", garbage, MidiSound::DefaultSoundFont()},
      {"no sound font", midi, dir / "missing.sf2"},
  };
  for (const Case& c : cases) {
    const fs::path out = dir / (std::string(c.what) + ".wav");
    const Result<bool> made = MidiSound::Render(c.bytes, c.font, out);
    EXPECT_FALSE(made) << c.what;
    if (!made) {
      EXPECT_FALSE(made.Error().empty()) << c.what;
    }
    EXPECT_FALSE(fs::exists(out)) << c.what;
  }
}

TEST_F(MidiSoundTest, AFilesSoundIsRenderedOnceAndThenComesFromTheCache) {
  const std::vector<std::uint8_t> midi = TwoSeconds();
  const fs::path file = dir / "mine.mid";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(midi.data()), static_cast<std::streamsize>(midi.size()));
  const fs::path cache = dir / "cache";
  fs::path first;
  {
    MidiSound::Job job(file, MidiSound::DefaultSoundFont(), cache);
    EXPECT_FALSE(job.FromCache());
    // Bounded wait on the worker: the render of two seconds takes a fraction of that.
    for (int i = 0; i < 6000 && !job.Done(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(job.Done());
    ASSERT_EQ(job.Error(), "");
    first = job.Sound();
    EXPECT_EQ(first.parent_path(), cache);
    EXPECT_EQ(first.stem().string().size(), 64u) << "named by the content hash";
    EXPECT_TRUE(fs::is_regular_file(first));
  }
  MidiSound::Job again(file, MidiSound::DefaultSoundFont(), cache);
  EXPECT_TRUE(again.Done());
  EXPECT_TRUE(again.FromCache());
  EXPECT_EQ(again.Sound(), first);
  // A copy under another name has the same content: the same sound.
  fs::copy_file(file, dir / "copy.mid");
  MidiSound::Job copy(dir / "copy.mid", MidiSound::DefaultSoundFont(), cache);
  EXPECT_TRUE(copy.FromCache());
  // A missing file never starts a render.
  MidiSound::Job missing(dir / "gone.mid", MidiSound::DefaultSoundFont(), cache);
  EXPECT_TRUE(missing.Done());
  EXPECT_NE(missing.Error(), "");
}

// A player who leaves the loading screen ends the job: the render stops and nothing is kept,
// so the next play renders the whole sound again.
TEST_F(MidiSoundTest, AJobEndedDuringItsRenderStopsAndKeepsNothing) {
  const fs::path real = "/usr/share/planetblupi/music/music000.mid";  // 28 minutes of music
  ASSERT_TRUE(fs::is_regular_file(real)) << "scripts/setup installs planetblupi-music-midi";
  const fs::path cache = dir / "cache";
  {
    MidiSound::Job job(real, MidiSound::DefaultSoundFont(), cache);
    EXPECT_EQ(MidiSound::RendersRunning(), 1);
    // Bounded wait until the render is under way.
    for (int i = 0; i < 6000 && job.Progress() <= 0.0f && !job.Done(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(job.Done());
  }
  EXPECT_EQ(MidiSound::RendersRunning(), 0);
  EXPECT_FALSE(fs::exists(cache) && !fs::is_empty(cache));
}

}  // namespace
