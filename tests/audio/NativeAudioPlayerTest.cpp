// The native backend against the real library (capture output), and without it.
#include <gtest/gtest.h>

#include <functional>

#include "audio/LLAudioPlayer.hpp"
#include "audio/NativeAudioPlayer.hpp"
#include "audio/TessaroNativeAudio.hpp"
#include "host/audio/AudioMixer.hpp"
#include "host/core/Engine.hpp"
#include "native/LowLatencyPlayer/LowLatencyPlayer.h"
#include "tests/native/TestSignals.hpp"
#include "tests/support/HostTest.hpp"

namespace {

// Drives the player that opens its sound library at run time, and checks the effect through the
// library's own C functions as well as through the player and the log. SetUp names the library and
// gives it a capture output before a test first asks for the player, because creating the player
// initialises the library. Pull() then takes the place of a sound device: a song moves on by
// rendering frames, not by waiting. Some tests take part of this setup away again, to see the
// player open its own output or manage without a usable library.
class NativeAudioPlayerTest : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    NativeAudioPlayer::SetLibraryOverride("");
    LLP_UseCaptureSink(48000, 256);  // the library the player opens is this one
  }
  void TearDown() override {
    // The override is static and would outlast the test, so a test that named another library must
    // not pass it on to the next.
    NativeAudioPlayer::SetLibraryOverride("");
    HostTest::TearDown();
    LLP_Shutdown();
  }
  std::vector<float> Pull(int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    // Renders in blocks of at most 256 frames, the capture buffer's size, with a shorter last one:
    // 600 frames go as 256, 256 and 88. The offset is doubled because each frame holds two
    // samples.
    for (int at = 0; at < frames; at += 256)
      LLP_Render(out.data() + at * 2, std::min(256, frames - at));
    return out;
  }
};

TEST_F(NativeAudioPlayerTest, CreationInitialisesTheLibraryFromTheEngineOutput) {
  LLP_Shutdown();  // the fixture's capture output would answer in place of the player's own
  NativeAudioPlayer::Instance();
  EXPECT_TRUE(log.Contains("Initializing audio with sample rate of 48000, buffer size 256"));
  // The library opened its output at the engine's rate and buffer, not its defaults.
  const host::AudioOutputConfiguration config = host::AudioMixer::Configuration();
  // The starting values are ones the checks below refuse, so a query that filled in nothing would
  // fail the test.
  int kind = LLP_SINK_NONE;
  int rate = 0;
  int buffer = 0;
  LLP_GetOutputInfo(&kind, &rate, &buffer, nullptr);
  EXPECT_NE(kind, LLP_SINK_NONE);
  EXPECT_EQ(rate, config.sampleRate);
  EXPECT_EQ(buffer, config.dspBufferSize);
}

TEST_F(NativeAudioPlayerTest, GuardedOperationsRefuseBeforeALoad) {
  NativeAudioPlayer& player = *NativeAudioPlayer::Instance();
  // Each call is wrapped to return a double so that one table holds them all. Operations without a
  // result use the comma operator to give 0.0, so for them only the warning proves the refusal.
  struct Case {
    const char* name;
    std::function<double()> call;
    double expected;
    const char* warning;
  };
  const std::vector<Case> cases = {
      {"GetMusicDuration", [&] { return player.GetMusicDuration(); }, -1.0,
       "No music, can't get clip length"},
      {"GetMusicVolume", [&] { return player.GetMusicVolume(); }, 1.0, "No music loaded"},
      {"GetCurrentPlayedPositionSeconds", [&] { return player.GetCurrentPlayedPositionSeconds(); },
       0.0, "No music loaded"},
      {"GetCurrentPlayedPositionMs", [&] { return player.GetCurrentPlayedPositionMs(); }, 0.0,
       "No music loaded"},
      {"GetMusicPitch", [&] { return player.GetMusicPitch(); }, 1.0, "No music loaded"},
      {"IsMusicPlaying", [&] { return player.IsMusicPlaying() ? 1.0 : 0.0; }, 0.0,
       "No music loaded"},
      {"GetCurrentSpeed", [&] { return player.GetCurrentSpeed(); }, 0.0, "No music loaded"},
      {"SetPlayPause", [&] { return player.SetPlayPause(true), 0.0; }, 0.0, "No music loaded"},
      {"SetMusicPitch", [&] { return player.SetMusicPitch(2.0f), 0.0; }, 0.0, "No music loaded"},
      {"PlayWithVolumeAndSpeed", [&] { return player.PlayWithVolumeAndSpeed(1, 1), 0.0; }, 0.0,
       "No music loaded"},
      {"PlayAtPosition", [&] { return player.PlayAtPosition(1000, 1, 1), 0.0; }, 0.0,
       "No music loaded"},
      {"HostChangeVolume", [&] { return player.HostChangeVolume(0.5f), 0.0; }, 0.0,
       "No music loaded"},
      {"PlayMuteAtStart", [&] { return player.PlayMuteAtStart(), 0.0; }, 0.0, "No music loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Nearly all the cases share one warning text, so without clearing the log the first warning
    // would satisfy the later cases too.
    log.Clear();
    EXPECT_DOUBLE_EQ(c.call(), c.expected);
    EXPECT_TRUE(log.Contains(host::LogLevel::Warning, c.warning));
  }
  // Nothing played.
  EXPECT_EQ(test_signals::Rms(Pull(512)), 0.0);
  // Asks the library itself. The player's own IsMusicPlaying() would answer false from its guard
  // whatever the library was doing.
  EXPECT_EQ(IsPlaying(), 0);
}

TEST_F(NativeAudioPlayerTest, PlaysThroughTheLibraryWithTheGameLogTexts) {
  const auto path = dataDir / "tone.wav";
  test_signals::WriteTone(path, 48000, 4.0, 440.0);
  NativeAudioPlayer& player = *NativeAudioPlayer::Instance();
  ASSERT_TRUE(player.LoadMusicFile(path.string()));
  EXPECT_TRUE(log.Contains("Loading sound file in native at path " + path.string()));
  EXPECT_TRUE(player.isLoad);
  EXPECT_FLOAT_EQ(player.GetMusicDuration(), 4.0f);

  player.PlayAtPosition(1500, 1.0f, 1.3f);
  EXPECT_TRUE(log.Contains("Calling play at position 1500, volume 1, pitch 1.3"));
  EXPECT_TRUE(player.IsMusicPlaying());
  EXPECT_DOUBLE_EQ(player.GetCurrentSpeed(), 1.3f);
  // One second of output at speed 1.3 moves the song 1300 ms, from 1500 to 2800. That stays short
  // of the 4 s tone's end.
  Pull(48000);
  EXPECT_NEAR(player.GetCurrentPlayedPositionMs(), 1500.0 + 1300.0, 10.0);
  EXPECT_NEAR(player.GetCurrentPlayedPositionSeconds(), 2.8f, 0.01f);

  player.PlayWithVolumeAndSpeed(0.5f, 1.0f);
  EXPECT_TRUE(log.Contains("Play with volume 0.5, pitch 1"));
  EXPECT_FLOAT_EQ(player.GetMusicVolume(), 0.5f);

  // The pitch reaches the library truncated toward zero: a speed factor there, so the song
  // keeps its pitch and its speed.
  player.SetMusicPitch(1.7f);
  EXPECT_TRUE(log.Contains("Changing pitch to: 1.7"));
  // 1.7 is cut to 1, so the pitch reads 1 although the log shows the value that was asked for.
  EXPECT_DOUBLE_EQ(player.GetMusicPitch(), 1.0);
  player.SetMusicPitch(0.9f);
  EXPECT_DOUBLE_EQ(player.GetMusicPitch(), 1.0);
  // 0.9 is cut to 0, yet both pitch and speed are expected to stay at 1.
  EXPECT_DOUBLE_EQ(player.GetCurrentSpeed(), 1.0);

  // Here true plays and false pauses, the opposite of TessaroNativeAudio::SetPlayOrPause.
  player.SetPlayPause(false);
  EXPECT_TRUE(log.Contains("Set native play pause: false"));
  EXPECT_FALSE(player.IsMusicPlaying());
  player.SetPlayPositionMs(500, false);
  // The new position is reported at once, while paused and before another frame is rendered.
  EXPECT_DOUBLE_EQ(player.GetCurrentPlayedPositionMs(), 500.0);

  // Losing the application's focus silences the output.
  player.SetPlayPause(true);
  engine().SetApplicationFocused(false);
  // This block is thrown away so that the next one measures only the output after the change of
  // focus has taken effect.
  Pull(512);
  EXPECT_EQ(test_signals::Rms(Pull(512)), 0.0);
  engine().SetApplicationFocused(true);
  EXPECT_GT(test_signals::Rms(Pull(512)), 0.1);
}

TEST_F(NativeAudioPlayerTest, AFailedLoadLeavesTheGuardsClosed) {
  TessaroNativeAudio& audio = TessaroNativeAudio::Instance();
  EXPECT_FALSE(audio.LoadMusicPlayer((dataDir / "missing.mp3").string()));
  EXPECT_FLOAT_EQ(audio.GetClipLength(), -1.0f);
  log.Clear();
  // False asks for playback. After the failed load it must meet the same guard as when no load was
  // ever tried.
  audio.SetPlayOrPause(false);
  EXPECT_TRUE(log.Contains(host::LogLevel::Warning, "No music loaded"));
}

TEST_F(NativeAudioPlayerTest, AMissingLibraryOrFunctionWarnsAndTheGameGoesOn) {
  // Must come before Instance(), since the library is opened when the player is created.
  NativeAudioPlayer::SetLibraryOverride("/nonexistent/libNoSuchPlayer.so");
  NativeAudioPlayer& player = *NativeAudioPlayer::Instance();
  EXPECT_TRUE(log.Contains(host::LogLevel::Warning, "not found"));
  EXPECT_FALSE(player.LoadMusicFile("/songs/a.mp3"));
  EXPECT_FLOAT_EQ(player.GetMusicDuration(), -1.0f);
  // There is no result to check: the call only has to return without a library behind it.
  player.SetMusicVolume(0.5f);

  // A library without the player's functions: one warning per function.
  host::ResetProcessState();
  // With the process state reset, Instance() creates a new player that opens the library named
  // next. The earlier reference must not be used from here on.
  host::Engine::Create();
  // The system's maths library opens normally but has none of the player's functions, which
  // separates this case from a library that cannot be found.
  NativeAudioPlayer::SetLibraryOverride("libm.so.6");
  log.Clear();
  NativeAudioPlayer& other = *NativeAudioPlayer::Instance();
  EXPECT_TRUE(log.Contains(host::LogLevel::Warning, "has no function Initialize"));
  EXPECT_FALSE(other.LoadMusicFile("/songs/a.mp3"));
  other.LoadMusicFile("/songs/b.mp3");
  // Two loads of different files leave one warning, so a missing function is reported once and not
  // at every call.
  EXPECT_EQ(log.Count("has no function LoadMusic"), 1);
}

TEST_F(NativeAudioPlayerTest, TheGameChainReachesTheNativeBackend) {
  const auto path = dataDir / "tone.wav";
  test_signals::WriteTone(path, 48000, 2.0, 440.0);
  TessaroNativeAudio& audio = TessaroNativeAudio::Instance();
  ASSERT_TRUE(audio.LoadMusicPlayer(path.string()));
  // No backend was chosen by hand here, so this shows that the native player is the one selected
  // by default.
  EXPECT_EQ(LLAudioPlayer::Instance()->currentPlayer, NativeAudioPlayer::Instance());
  audio.SetPlayOrPause(false);
  EXPECT_TRUE(audio.IsPlay());
  audio.SetPlayOrPause(true);
  EXPECT_FALSE(audio.IsPlay());
}

}  // namespace
