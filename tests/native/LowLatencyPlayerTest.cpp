// The song player library through its C functions, rendered into memory by the capture output.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "native/LowLatencyPlayer/LowLatencyPlayer.h"
#include "tests/native/TestSignals.hpp"
#include "tests/support/HostTest.hpp"

namespace {

namespace fs = std::filesystem;
using namespace test_signals;

// At 48 frames per millisecond, every whole-millisecond position falls on a whole frame, so the
// tests can compare frame numbers exactly.
constexpr int kRate = 48000;
constexpr int kBuffer = 256;

// A new temporary folder and a new capture output surround each test here. Nothing renders until a
// test pulls, so what was played and where the song stands depend on the frames asked for and not
// on the clock. Tests of other outputs switch after SetUp has run.
class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing_support::MakeTempFolder("llp");
    LLP_UseCaptureSink(kRate, kBuffer);
  }
  void TearDown() override {
    LLP_Shutdown();
    // Taking the error code keeps a failed clean-up from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Pulls `frames` frames in device-sized buffers.
  std::vector<float> Pull(int frames) {
    // Frames are interleaved stereo, two floats each, so frame n starts at out[n * 2]. The tests
    // below index this way throughout.
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    for (int at = 0; at < frames; at += kBuffer) {
      // The last buffer may be short: 12000 frames are 46 buffers of 256 and one of 224. The
      // library must report exactly the number of frames asked for, even while paused or without a
      // song.
      EXPECT_EQ(LLP_Render(out.data() + at * 2, std::min(kBuffer, frames - at)),
                std::min(kBuffer, frames - at));
    }
    return out;
  }
  std::string Tone(double seconds, double hz, int rate = kRate) {
    const fs::path path = dir / ("tone" + std::to_string(hz) + ".wav");
    // The name carries only the frequency, so within one test a second call with the same hz gets
    // the first file back, whatever length or rate it asks for.
    if (!fs::exists(path)) WriteTone(path, rate, seconds, hz);
    return path.string();
  }
  // MarkOf reads a frame's own number back from its samples. That works only where the output is
  // the unmixed song at full volume, so checks on marks stay clear of crossfades and stretching.
  std::string Marked(double seconds) {
    const fs::path path = dir / "marked.wav";
    WriteMarkedSignal(path, kRate, seconds);
    return path.string();
  }
  fs::path dir;
};

TEST_F(PlayerTest, PositionedPlayStartsAtThatSample) {
  ASSERT_NE(LoadMusic(Marked(41.0).c_str()), 0);
  EXPECT_DOUBLE_EQ(GetDurationMs(), 41000.0);
  PlayAtPositionWithVolumeAndTempo(39333.0, 1.0f, 1.0f, 250.0f);
  // Reported at once, before the audio thread has rendered anything.
  EXPECT_DOUBLE_EQ(GetCurrentPositionMs(), 39333.0);
  EXPECT_EQ(IsPlaying(), 1);
  const std::vector<float> out = Pull(kBuffer * 4);
  // The product is formed in int before it is widened: 39333 * 48000 = 1887984000 still fits, but
  // a position above 44739 ms would overflow at this rate.
  const std::int64_t first = 39333 * kRate / 1000;  // 1887984
  for (int i = 0; i < kBuffer * 4; ++i) ASSERT_EQ(MarkOf(&out[i * 2]), first + i) << "frame " << i;
  // Four buffers are 1024 frames, or 21.33 ms, and the position must advance by just that much.
  EXPECT_NEAR(GetCurrentPositionMs(), 39333.0 + 4 * kBuffer * 1000.0 / kRate, 1e-6);
}

TEST_F(PlayerTest, MovesAreReportedBeforeTheyAreRenderedAndPauseHolds) {
  ASSERT_NE(LoadMusic(Marked(10.0).c_str()), 0);
  SetPositionMs(2500.0, 1);
  EXPECT_DOUBLE_EQ(GetCurrentPositionMs(), 2500.0);
  EXPECT_EQ(IsPlaying(), 0);
  // This buffer is rendered while paused and must use up no song, which is why the first frame
  // after PlayPause(1) is still number 120000.
  std::vector<float> out = Pull(kBuffer);
  EXPECT_EQ(Rms(out), 0.0);  // paused there
  EXPECT_DOUBLE_EQ(GetCurrentPositionMs(), 2500.0);
  PlayPause(1);
  out = Pull(kBuffer);
  EXPECT_EQ(MarkOf(&out[0]), 2500 * kRate / 1000);
  // Moving while playing keeps playing from the new place.
  SetPositionMs(7000.0, 0);
  EXPECT_DOUBLE_EQ(GetCurrentPositionMs(), 7000.0);
  // The crossfade mixes two places of the song and makes marks unreadable, so the first of these
  // buffers is left unchecked. The second starts at output frame 256 and must carry mark 336000 +
  // 256 = 336256, which shows that the new place advances during the fade.
  out = Pull(kBuffer * 2);
  // After the short crossfade the new place plays untouched.
  EXPECT_EQ(MarkOf(&out[kBuffer * 2]), 7000 * kRate / 1000 + kBuffer);
  EXPECT_EQ(IsPlaying(), 1);
}

TEST_F(PlayerTest, OneSecondAtTempoAdvancesTheSongByTempoAtUnchangedPitch) {
  struct Case {
    float tempo;
    double expectedMs;
  };
  for (const Case& c :
       {Case{1.0f, 1000.0}, Case{1.3f, 1300.0}, Case{0.8f, 800.0}, Case{1.6f, 1600.0}}) {
    SCOPED_TRACE(c.tempo);
    ASSERT_NE(LoadMusic(Tone(30.0, 440.0).c_str()), 0);
    PlayAtPositionWithVolumeAndTempo(5000.0, 1.0f, c.tempo, 250.0f);
    // The quarter second is thrown away so that the start of the stretched sound does not count in
    // the measurement.
    Pull(kRate / 4);  // settle
    const double before = GetCurrentPositionMs();
    // One second of output, not of song: at tempo 1.3 these 48000 frames use up about 1300 ms of
    // the song.
    const std::vector<float> second = Pull(kRate);
    const double after = GetCurrentPositionMs();
    EXPECT_NEAR(after - before, c.expectedMs, 10.0);
    // The search band takes in what plain resampling would give, 572 Hz at tempo 1.3 and 352 Hz at
    // 0.8, so a pitch that follows the tempo is found and fails.
    EXPECT_NEAR(DominantFrequency(LeftChannel(second), kRate, 300.0, 800.0), 440.0, 3.0);
    // A sine of amplitude 0.5 has an RMS of about 0.354. Gaps or doubled pieces in the stretched
    // sound would move it.
    EXPECT_NEAR(Rms(second), 0.5 / std::sqrt(2.0), 0.05);
    EXPECT_DOUBLE_EQ(GetCurrentTempo(), c.tempo);
  }
}

TEST_F(PlayerTest, StretchedPlayIsAudibleAtOnceAndKeepsItsPlace) {
  // Silence, a tone from 20 s, and one click 0.5 s into the tone.
  const fs::path path = dir / "click.wav";
  // The tone starts at frame 960000 and the click sits at frame 984000.
  const std::int64_t start = 20 * kRate, click = start + kRate / 2;
  WriteWav16(path, kRate, 25 * kRate, [&](std::int64_t i, int) -> std::int16_t {
    // The click lies inside the tone, so it has to be tested before the sine is returned. At 32000
    // against a peak of 6000 it stands out clearly as the loudest sample.
    if (i == click) return 32000;
    if (i < start) return 0;
    return static_cast<std::int16_t>(
        std::lround(6000.0 * std::sin(2.0 * M_PI * 500.0 * i / kRate)));
  });
  ASSERT_NE(LoadMusic(path.c_str()), 0);
  PlayAtPositionWithVolumeAndTempo(20000.0, 1.0f, 1.3f, 250.0f);
  const std::vector<float> out = Pull(kRate);
  // The first buffer already carries the tone.
  EXPECT_GT(Rms(out, 0, kBuffer * 2), 0.05);
  // The click comes 0.5 s of song later, which is 0.5 / 1.3 s of output. The stretcher plays
  // pieces of about 55 ms each shifted by up to 16 ms of song, so it lands within a few ms.
  std::size_t loudest = 0;
  // Stepping by two looks at the left channel only. The index counts floats, so it is halved below
  // to get a frame.
  for (std::size_t i = 0; i < out.size(); i += 2) {
    if (std::fabs(out[i]) > std::fabs(out[loudest])) loudest = i;
  }
  const double clickAtMs = (loudest / 2) * 1000.0 / kRate;
  EXPECT_NEAR(clickAtMs, 500.0 / 1.3, 10.0);
}

TEST_F(PlayerTest, TempoOneBypassesTheStretcherExactly) {
  ASSERT_NE(LoadMusic(Marked(10.0).c_str()), 0);
  PlayAtPositionWithVolumeAndTempo(1000.0, 1.0f, 1.5f, 250.0f);
  Pull(kRate / 2);
  // No position is given, so the song goes on from wherever the stretched play had got to.
  PlayWithVolumeAndTempo(1.0f, 1.0f);
  std::vector<float> out = Pull(kBuffer * 2);
  // Past the crossfade the song is read sample for sample again.
  const std::int64_t mark = MarkOf(&out[kBuffer * 2]);
  for (int i = kBuffer; i < kBuffer * 2; ++i) ASSERT_EQ(MarkOf(&out[i * 2]), mark + (i - kBuffer));
  // Half a second at tempo 1.5 covers 750 ms of song. The mark is also one buffer, 5.3 ms, past
  // the switch, which the tolerance has to cover.
  EXPECT_NEAR(mark / static_cast<double>(kRate) * 1000.0, 1000.0 + 750.0, 15.0);
}

TEST_F(PlayerTest, PitchShiftsByCentsAtUnchangedSpeed) {
  ASSERT_NE(LoadMusic(Tone(10.0, 440.0).c_str()), 0);
  // Cents are hundredths of a semitone, so 1200 make an octave and a factor of 2 to the power 1200
  // / 1200 = 2. It is set before the play, which must leave it in place.
  SetPrecisePitch(1200);
  EXPECT_NEAR(GetCurrentPitch(), 2.0, 1e-9);
  PlayAtPositionWithVolumeAndTempo(1000.0, 1.0f, 1.0f, 250.0f);
  Pull(kRate / 4);
  const double before = GetCurrentPositionMs();
  const std::vector<float> second = Pull(kRate);
  EXPECT_NEAR(GetCurrentPositionMs() - before, 1000.0, 10.0);
  // The band also holds the unshifted 440 Hz, so a pitch setting that had no effect would be found
  // and fail.
  EXPECT_NEAR(DominantFrequency(LeftChannel(second), kRate, 300.0, 1200.0), 880.0, 5.0);
  SetPrecisePitch(0);
  EXPECT_DOUBLE_EQ(GetCurrentPitch(), 1.0);
}

// The game passes its speed factor (truncated) to SetPitch; the song must keep its pitch and the
// speed it was given by the tempo.
TEST_F(PlayerTest, SetPitchTakesTheGameSpeedFactorAndKeepsThePitch) {
  ASSERT_NE(LoadMusic(Tone(10.0, 440.0).c_str()), 0);
  PlayAtPositionWithVolumeAndTempo(1000.0, 1.0f, 1.3f, 250.0f);
  // The 0 stands for speeds below one, such as 0.8, which truncate to it.
  for (int factor : {1, 2, 3, 0}) {
    SetPitch(factor);
    EXPECT_DOUBLE_EQ(GetCurrentPitch(), 1.0) << factor;
  }
  // The tempo was passed as a float, and 1.3f differs from the double 1.3 by about 5e-8, so an
  // exact comparison would fail.
  EXPECT_NEAR(GetCurrentTempo(), 1.3, 1e-6);
  Pull(kRate / 4);
  const double before = GetCurrentPositionMs();
  const std::vector<float> second = Pull(kRate);
  EXPECT_NEAR(GetCurrentPositionMs() - before, 1300.0, 10.0);
  EXPECT_NEAR(DominantFrequency(LeftChannel(second), kRate, 300.0, 1200.0), 440.0, 5.0);
}

// The stepped output plays exactly the time it is stepped by, fractions of a frame included.
TEST_F(PlayerTest, SteppedOutputPlaysExactlyTheTimeItIsStepped) {
  LLP_UseSteppedSink(kRate, kBuffer);
  int kind = 0;
  LLP_GetOutputInfo(&kind, nullptr, nullptr, nullptr);
  EXPECT_EQ(kind, LLP_SINK_STEPPED);
  // Rendering on request belongs to the capture output. Here it returns 0 frames, and the song
  // advances through LLP_Step instead.
  EXPECT_EQ(LLP_Render(nullptr, 0), 0);
  ASSERT_NE(LoadMusic(Tone(30.0, 440.0).c_str()), 0);
  struct Case {
    float tempo;
    double step;
    int steps;
  };
  // A step of 1/60 s is exactly 800 frames, but 1/144 s is 333.33. Dropping the fraction would
  // give 288 * 333 = 95904 frames instead of 96000, far outside the tolerance of one, so the
  // remainder must carry over from step to step.
  for (const Case c : {Case{1.0f, 1.0 / 60.0, 120}, Case{1.5f, 1.0 / 60.0, 120},
                       Case{1.0f, 1.0 / 144.0, 288}, Case{0.8f, 1.0 / 30.0, 45}}) {
    PlayAtPositionWithVolumeAndTempo(2000.0, 1.0f, c.tempo, 250.0f);
    EXPECT_DOUBLE_EQ(GetCurrentPositionMs(), 2000.0);
    long long frames = 0;
    for (int i = 0; i < c.steps; ++i) frames += LLP_Step(c.step);
    const double seconds = c.step * c.steps;
    EXPECT_NEAR(static_cast<double>(frames), seconds * kRate, 1.0) << c.tempo << " " << c.step;
    // The position moves in song time: two seconds of steps at tempo 1.5 end at 2000 + 3000 = 5000
    // ms.
    EXPECT_NEAR(GetCurrentPositionMs(), 2000.0 + seconds * 1000.0 * c.tempo, 2.0)
        << c.tempo << " " << c.step;
  }
  // Paused, a step moves nothing.
  PlayPause(0);
  // This step comes before the position is read, so anything a pause still plays out is over by
  // then.
  LLP_Step(0.1);
  const double held = GetCurrentPositionMs();
  LLP_Step(1.0);
  EXPECT_DOUBLE_EQ(GetCurrentPositionMs(), held);
  EXPECT_EQ(LLP_Step(-1.0), 0);
}

// The silent real-time output moves the position with the wall clock, as a device would.
TEST_F(PlayerTest, SilentOutputKeepsRealTime) {
  LLP_UseSilentSink(kRate, kBuffer);
  int kind = 0;
  LLP_GetOutputInfo(&kind, nullptr, nullptr, nullptr);
  EXPECT_EQ(kind, LLP_SINK_NULL);
  ASSERT_NE(LoadMusic(Tone(30.0, 440.0).c_str()), 0);
  EXPECT_EQ(LLP_Step(1.0), 0);  // not a stepped output
  PlayAtPositionWithVolumeAndTempo(1000.0, 1.0f, 1.0f, 250.0f);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const double first = GetCurrentPositionMs();
  // The clock is read right after the position both times, so the cost of reading falls on both
  // ends alike. The wall time is measured because a sleep may last longer than asked.
  const auto t1 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const double second = GetCurrentPositionMs();
  const auto t2 = std::chrono::steady_clock::now();
  const double wall = std::chrono::duration<double, std::milli>(t2 - t1).count();
  EXPECT_NEAR(second - first, wall, 12.0);
  EXPECT_GT(first, 1000.0);
  const double waited = std::chrono::duration<double, std::milli>(t1 - start).count();
  // Beyond having moved at all, only running ahead is checked here: a slow start of the output may
  // leave the position behind the clock.
  EXPECT_LT(first, 1000.0 + waited + 12.0);
}

TEST_F(PlayerTest, VolumeReachesTheOutputWithinOneBufferWithoutASteps) {
  const fs::path path = dir / "dc.wav";
  // A constant 16384 is 0.5 once scaled, so any change from one output sample to the next comes
  // from the gain alone.
  WriteWav16(path, kRate, 5 * kRate, [](std::int64_t, int) -> std::int16_t { return 16384; });
  ASSERT_NE(LoadMusic(path.c_str()), 0);
  PlayWithVolumeAndTempo(1.0f, 1.0f);
  std::vector<float> out = Pull(kBuffer);
  EXPECT_FLOAT_EQ(out[0], 0.5f);
  SetVolume(0.25f);
  EXPECT_FLOAT_EQ(GetVolume(), 0.25f);
  out = Pull(kBuffer);
  EXPECT_LT(out[0], 0.5f);                          // the change starts at once
  EXPECT_FLOAT_EQ(out[(kBuffer - 1) * 2], 0.125f);  // and is complete within the buffer
  for (int i = 1; i < kBuffer; ++i) {
    // An even ramp from 0.5 to 0.125 over 256 frames moves about 0.0015 per frame. The limit
    // leaves room for another curve but catches a jump.
    ASSERT_LE(std::fabs(out[i * 2] - out[(i - 1) * 2]), 0.01f) << "a step at frame " << i;
  }
  SetVolume(0.0f);
  // The ramp down to zero happens in this buffer, so exact silence is demanded only after it.
  Pull(kBuffer);
  out = Pull(kBuffer * 4);
  EXPECT_EQ(Rms(out), 0.0);
  EXPECT_EQ(IsPlaying(), 1);  // silent, still running
}

TEST_F(PlayerTest, FocusLossSilencesAndHoldsThePosition) {
  ASSERT_NE(LoadMusic(Marked(10.0).c_str()), 0);
  PlayAtPositionWithVolumeAndTempo(3000.0, 1.0f, 1.0f, 250.0f);
  Pull(kBuffer);
  SetFocus(0);
  std::vector<float> out = Pull(kBuffer * 2);
  EXPECT_EQ(Rms(out, kBuffer * 2), 0.0);  // after the fade-out: silence
  const double held = GetCurrentPositionMs();
  Pull(kBuffer * 8);
  EXPECT_DOUBLE_EQ(GetCurrentPositionMs(), held);
  SetFocus(1);
  out = Pull(kBuffer);
  // One buffer was played before the focus went, so the song resumes at 144000 + 256 = 144256. The
  // frames heard during the fade-out do not count as played and come again.
  EXPECT_EQ(MarkOf(&out[0]), 3000 * kRate / 1000 + kBuffer);
}

TEST_F(PlayerTest, EndOfSongStopsOrLoops) {
  ASSERT_NE(LoadMusic(Marked(1.0).c_str()), 0);
  PlayAtPositionWithVolumeAndTempo(900.0, 1.0f, 1.0f, 250.0f);
  // 200 ms are asked for with only 100 ms of song left, so the position must stop at the song's
  // length and not count the silence after it.
  Pull(kRate / 5);
  EXPECT_EQ(IsPlaying(), 0);
  EXPECT_DOUBLE_EQ(GetCurrentPositionMs(), 1000.0);
  EXPECT_FLOAT_EQ(GetCurrentProgress(), 1.0f);
  // Playing again after the end starts over.
  PlayPause(1);
  std::vector<float> out = Pull(kBuffer);
  EXPECT_EQ(MarkOf(&out[0]), 0);

  SetLoop(1);
  PlayAtPositionWithVolumeAndTempo(990.0, 1.0f, 1.0f, 250.0f);
  // These are 960 frames, and the song ends after 480 of them, inside the second buffer. The wrap
  // therefore has to happen in the middle of a buffer, with frame 0 following directly and
  // unmixed.
  out = Pull(kRate / 50);  // 20 ms: 10 ms to the end, 10 ms from the start again
  EXPECT_EQ(MarkOf(&out[(kRate / 100) * 2]), 0);
  EXPECT_EQ(IsPlaying(), 1);
  EXPECT_NEAR(GetCurrentPositionMs(), 10.0, 0.1);
}

TEST_F(PlayerTest, BadMissingOrTruncatedFiles) {
  // A good song first: a failed load must not leave it playable.
  ASSERT_NE(LoadMusic(Tone(2.0, 440.0).c_str()), 0);
  auto write = [&](const std::string& name, const std::string& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are on file
    // before the path is handed out.
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  };
  // The fixed seed gives the same noise on every run.
  std::mt19937 random(7);
  std::string noise(20000, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  std::string fakeMp3 = "ID3";
  // The three letters and seven zero bytes form a ten-byte ID3v2 header for an empty tag, so a
  // decoder that skips the tag lands directly in the noise.
  fakeMp3 += std::string(7, '\0') + noise;
  // The length is passed because the literal contains zero bytes, at which the string would
  // otherwise end.
  const std::string headerOnly("RIFF\x24\0\0\0WAVEfmt ", 16);
  const std::vector<std::string> bad = {
      (dir / "missing.mp3").string(),
      write("empty.mp3", ""),
      write("text.mp3", "this is not a song, just some words\n"),
      write("noise.mp3", noise),
      write("tagged-noise.mp3", fakeMp3),
      write("header.wav", headerOnly),
      write("nodata.wav", std::string("RIFF\x04\0\0\0WAVE", 12)),
      dir.string(),  // a folder
  };
  for (const std::string& path : bad) {
    SCOPED_TRACE(path);
    EXPECT_EQ(LoadMusic(path.c_str()), 0);
    // The good song loaded first must be gone too: its two seconds would show up here.
    EXPECT_EQ(GetDurationMs(), 0.0);
    PlayAtPositionWithVolumeAndTempo(0.0, 1.0f, 1.0f, 250.0f);
    EXPECT_EQ(IsPlaying(), 0);
    EXPECT_EQ(Rms(Pull(kBuffer)), 0.0);
  }
  EXPECT_EQ(LoadMusic(nullptr), 0);

  // A WAV cut short plays what is there.
  const fs::path full = dir / "full.wav";
  WriteTone(full, kRate, 2.0, 440.0);
  std::string bytes;
  {
    std::ifstream in(full, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // A 44-byte header is followed by 4 bytes per frame, two channels of 16 bits, so 192000 bytes of
  // sound remain. The header still announces two seconds, and the length must come from what is
  // there.
  const std::string cut = write("cut.wav", bytes.substr(0, 44 + kRate * 4));  // one second
  EXPECT_NE(LoadMusic(cut.c_str()), 0);
  EXPECT_DOUBLE_EQ(GetDurationMs(), 1000.0);
}

// A refused file says why, through the library's own last-error text; a load clears it.
TEST_F(PlayerTest, ARefusedLoadSaysWhyAndTheNextLoadClearsIt) {
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  };
  const std::vector<std::string> bad = {
      (dir / "missing.mp3").string(),
      write("empty.mp3", ""),
      write("text.mp3", "this is not a song, just some words\n"),
      write("nodata.wav", std::string("RIFF\x04\0\0\0WAVE", 12)),
  };
  for (const std::string& path : bad) {
    SCOPED_TRACE(path);
    EXPECT_EQ(LoadMusic(path.c_str()), 0);
    EXPECT_STRNE(GetLastError(), "");
  }
  EXPECT_EQ(LoadMusic(nullptr), 0);
  EXPECT_STREQ(GetLastError(), "no file was named");
  ASSERT_NE(LoadMusic(Tone(1.0, 440.0).c_str()), 0);
  EXPECT_STREQ(GetLastError(), "");

  // The calls above show only that the function links. Looking it up by its plain name also shows
  // that it is exported without C++ name mangling.
  void* library = dlopen(LOWLATENCYPLAYER_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  EXPECT_NE(dlsym(library, "GetLastError"), nullptr) << "the game finds it by name";
  dlclose(library);
}

TEST_F(PlayerTest, Mp3DecodesGaplessToTheExactLength) {
  const fs::path wav = dir / "song.wav", mp3 = dir / "song.mp3";
  WriteTone(wav, 44100, 3.0, 440.0);
  if (!EncodeMp3(wav, mp3)) GTEST_SKIP() << "lame is not installed";
  ASSERT_NE(LoadMusic(mp3.c_str()), 0);
  // MP3 stores blocks of 1152 samples, and 132300 samples are not a whole number of them. The
  // exact length comes out only if the encoder's delay and padding are trimmed.
  EXPECT_DOUBLE_EQ(GetDurationMs(), 3000.0);
  EXPECT_EQ(GetDurationSeconds(), 3);
  // Converted to the output rate and still in tune.
  PlayAtPositionWithVolumeAndTempo(500.0, 1.0f, 1.0f, 250.0f);
  const std::vector<float> out = Pull(kRate / 2);
  // Played at 48 kHz without conversion, the 44.1 kHz song would sound at about 479 Hz.
  EXPECT_NEAR(DominantFrequency(LeftChannel(out), kRate, 300.0, 800.0), 440.0, 3.0);

  // Half a file plays what decodes.
  std::string bytes;
  {
    std::ifstream in(mp3, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const fs::path half = dir / "half.mp3";
  std::ofstream(half, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  ASSERT_NE(LoadMusic(half.c_str()), 0);
  // Half the bytes hold about 1500 ms. The bounds are wide because the cut can fall inside a
  // block.
  EXPECT_GT(GetDurationMs(), 1000.0);
  EXPECT_LT(GetDurationMs(), 2000.0);
}

TEST_F(PlayerTest, ControlsBeforeAnyLoadAreHarmless) {
  PlayPause(1);
  SetPositionMs(1000.0, 0);
  PlayAtPositionWithVolumeAndTempo(1000.0, 1.0f, 1.3f, 250.0f);
  PlayWithVolumeAndTempo(1.0f, 1.2f);
  Release();
  EXPECT_EQ(IsPlaying(), 0);
  EXPECT_EQ(GetCurrentPositionMs(), 0.0);
  EXPECT_EQ(GetDurationMs(), 0.0);
  EXPECT_EQ(GetCurrentProgress(), 0.0f);
  EXPECT_EQ(Rms(Pull(kBuffer)), 0.0);
  // Release drops a loaded song.
  ASSERT_NE(LoadMusic(Tone(2.0, 440.0).c_str()), 0);
  PlayWithVolumeAndTempo(1.0f, 1.0f);
  Release();
  EXPECT_EQ(IsPlaying(), 0);
  EXPECT_EQ(GetDurationMs(), 0.0);
}

TEST_F(PlayerTest, RendersWhileAnotherThreadCommands) {
  // The capture output rendered on its own thread, as a device would, while this thread loads,
  // moves, stretches and reads positions.
  const std::string marked = Marked(5.0), tone = Tone(3.0, 440.0);
  ASSERT_NE(LoadMusic(marked.c_str()), 0);
  std::atomic<bool> stop{false};
  std::atomic<long> rendered{0};
  std::thread audio([&] {
    std::vector<float> buffer(kBuffer * 2);
    while (!stop.load()) {
      LLP_Render(buffer.data(), kBuffer);
      rendered.fetch_add(1);
    }
  });
  // The remainder picks the command, so each of the eight kinds comes up 50 times in a fixed
  // order. Only the timing against the audio thread varies between runs.
  for (int i = 0; i < 400; ++i) {
    switch (i % 8) {
      case 0:
        // The highest position asked for is 392 * 7 = 2744 ms, inside even the three-second tone.
        // Tempos run from 1.0 to 1.8, so plays with and without stretching alternate.
        PlayAtPositionWithVolumeAndTempo(i * 7.0, 1.0f, 1.0f + (i % 5) * 0.2f, 250.0f);
        break;
      case 1:
        SetVolume((i % 10) / 10.0f);
        break;
      case 2:
        PlayWithVolumeAndTempo(1.0f, 1.0f);
        break;
      case 3:
        SetPositionMs(i * 3.0, i % 2);
        break;
      case 4:
        PlayPause(i % 3 != 0);
        break;
      case 5:
        if (i % 40 == 5) SetPitch(i % 80 == 5 ? 2 : 0);
        break;
      case 6:
        if (i % 100 == 6) {
          ASSERT_NE(LoadMusic((i % 200 == 6 ? tone : marked).c_str()), 0);
        }
        break;
      default:
        // Focus goes at 7, 23, 39 and so on and returns eight rounds later. The last round, 399,
        // gives it back.
        SetFocus(i % 16 != 7);
        break;
    }
    const double position = GetCurrentPositionMs();
    EXPECT_GE(position, 0.0);
    // Loads happen on this thread alone, so the song cannot change between the two readings,
    // though the audio thread may move the position.
    EXPECT_LE(position, GetDurationMs());
    IsPlaying();
  }
  const long before = rendered.load();
  // The commands may finish before the audio thread has done much. Four more buffers show that it
  // still runs and is not stuck on a lock, and the limit on the rounds keeps a hang from blocking
  // the test.
  for (int wait = 0; wait < 2000 && rendered.load() < before + 4; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  stop.store(true);
  // The thread uses this function's locals by reference, so it must end before they go.
  audio.join();
  EXPECT_GE(rendered.load(), before + 4);
}

TEST(PlayerOutputs, NullAndDeviceOutputsKeepTime) {
  const fs::path dir = testing_support::MakeTempFolder("llp-out");
  WriteTone(dir / "tone.wav", kRate, 5.0, 440.0);
  for (const char* sink : {"null", "device"}) {
    SCOPED_TRACE(sink);
    LLP_Shutdown();
    // The variable is set just around Initialize, so it cannot steer an output opened later.
    setenv("TILES_AUDIO_SINK", sink, 1);
    // The first argument is twice the frame rate: the same call in the progressive load tests
    // reports 48000.
    Initialize(2 * kRate, kBuffer);
    unsetenv("TILES_AUDIO_SINK");
    int kind = 0, rate = 0, frames = 0, latency = 0;
    LLP_GetOutputInfo(&kind, &rate, &frames, &latency);
    EXPECT_NE(kind, LLP_SINK_CAPTURE);
    EXPECT_GT(rate, 0);
    ASSERT_NE(LoadMusic((dir / "tone.wav").c_str()), 0);
    PlayWithVolumeAndTempo(1.0f, 1.0f);
    const auto start = std::chrono::steady_clock::now();
    // The wait ends at 150 ms of song or after five seconds, so an output that stands still fails
    // the check below and does not hang.
    while (GetCurrentPositionMs() < 150.0 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(GetCurrentPositionMs(), 150.0);
    // Getting through 150 ms of song must take over 50 ms. The gap leaves room for an output that
    // fills some buffers ahead.
    EXPECT_GT(elapsedMs, 50.0);  // real-time pace, not as fast as it can render
  }
  LLP_Shutdown();
  std::error_code ec;
  fs::remove_all(dir, ec);
}

TEST(PlayerExports, EveryFunctionIsExportedByName) {
  void* library = dlopen(LOWLATENCYPLAYER_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const char* name : {"Initialize",
                           "LoadMusic",
                           "PlayPause",
                           "SetLoop",
                           "SetTempo",
                           "SetPitch",
                           "SetPrecisePitch",
                           "Release",
                           "GetDurationSeconds",
                           "GetDurationMs",
                           "GetCurrentPositionMs",
                           "GetVolume",
                           "GetCurrentTempo",
                           "GetCurrentPitch",
                           "GetCurrentProgress",
                           "IsPlaying",
                           "SetPositionMs",
                           "PlayAtPositionWithVolumeAndTempo",
                           "PlayAtPositionWithVolumeAndPitch",
                           "PlayWithVolumeAndTempo",
                           "SetVolume",
                           "SetFocus",
                           "LLP_UseSteppedSink",
                           "LLP_Step",
                           "LLP_UseSilentSink"}) {
    // A missing name does not stop the loop, so one run reports all of them.
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  }
  dlclose(library);
}

}  // namespace
