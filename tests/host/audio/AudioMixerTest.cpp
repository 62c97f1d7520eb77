// Engine audio: clips decoded once, sources mixed into memory by the capture output.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "host/audio/AudioClip.hpp"
#include "host/audio/AudioMixer.hpp"
#include "host/audio/AudioSource.hpp"
#include "host/core/GameObject.hpp"
#include "tests/native/TestSignals.hpp"
#include "tests/support/HostTest.hpp"

namespace {

// Checks clip loading and source playback on a mixer whose capture output renders when a test asks
// for frames, so gains and positions can be checked to the exact frame. The fixture installs that
// capture and hands out sources in the test world. Pulled buffers are interleaved stereo, so frame
// n starts at index 2n. The final test stands outside the fixture and waits on a null output that
// advances in real time.
constexpr int kRate = 48000;

class EngineAudioTest : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host::AudioMixer::UseCapture(kRate, 256);
  }
  void TearDown() override {
    HostTest::TearDown();
    host::AudioMixer::Shutdown();
  }
  // Each call moves playing sources on by `frames`, so successive pulls in a test are successive
  // stretches of sound.
  std::vector<float> Pull(int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    EXPECT_EQ(host::AudioMixer::Get().Render(out.data(), frames), frames);
    return out;
  }
  // A constant level, so the output shows each source's gain directly.
  static std::shared_ptr<host::AudioClip> Level(float level, int frames) {
    return host::AudioClip::FromSamples("level", std::vector<float>(frames * 2, level), kRate);
  }
  host::AudioSource* Source() {
    return world().CreateObject("speaker")->AddComponent<host::AudioSource>();
  }
};

TEST_F(EngineAudioTest, ClipsDecodeOnceFromWavAndMp3) {
  const auto wav = dataDir / "beep.wav";
  test_signals::WriteTone(wav, 44100, 0.5, 440.0);
  std::string error;
  auto clip = host::AudioClip::Load(wav, &error);
  ASSERT_NE(clip, nullptr) << error;
  EXPECT_EQ(clip->name(), "beep");
  EXPECT_EQ(clip->frequency(), kRate);  // converted to the mixer's rate
  // Half a second at 44100 Hz is 22050 frames, and 22050 * 48000 / 44100 = 24000.
  EXPECT_EQ(clip->samples(), 24000);    // exact at the new rate, nothing lost at the end
  std::vector<float> samples(1024 * 2);
  EXPECT_TRUE(clip->GetData(samples, 0));
  EXPECT_GT(test_signals::Rms(samples), 0.2);
  // An offset equal to the clip's length is already past its last frame.
  EXPECT_FALSE(clip->GetData(samples, clip->samples()));

  const auto mp3 = dataDir / "beep.mp3";
  // The MP3 half runs only where encoding succeeds; the frame count must match the WAV's, with no
  // codec padding left in.
  if (test_signals::EncodeMp3(wav, mp3)) {
    auto decoded = host::AudioClip::Load(mp3, &error);
    ASSERT_NE(decoded, nullptr) << error;
    EXPECT_EQ(decoded->samples(), 24000);
  }
  EXPECT_EQ(host::AudioClip::Load(dataDir / "missing.wav", &error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST_F(EngineAudioTest, PlayPauseStopAndVolume) {
  host::AudioSource* source = Source();
  source->clip = Level(0.5f, kRate);
  // Set before Play, the volume holds from the first frame without a ramp: 0.5 * 0.5 = 0.25.
  source->SetVolume(0.5f);
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  std::vector<float> out = Pull(256);
  EXPECT_FLOAT_EQ(out[0], 0.25f);
  source->SetVolume(1.0f);  // ramped within one buffer
  out = Pull(512);
  EXPECT_LT(out[0], 0.5f);
  EXPECT_FLOAT_EQ(out[511 * 2], 0.5f);
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(test_signals::Rms(Pull(256)), 0.0);
  const float pausedAt = source->time();
  source->UnPause();
  EXPECT_TRUE(source->isPlaying());
  Pull(256);
  // The silent pull during the pause must not have moved the position, so only these 256 frames
  // count.
  EXPECT_NEAR(source->time(), pausedAt + 256.0f / kRate, 1e-6);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(test_signals::Rms(Pull(256)), 0.0);
}

TEST_F(EngineAudioTest, DelayedStartLoopAndEnd) {
  host::AudioSource* once = Source();
  once->clip = Level(0.25f, 1000);
  // The 1000-frame clip then fills frames 480 to 1479, which the edge checks below pin down.
  once->PlayDelayed(0.01f);        // 480 frames
  EXPECT_TRUE(once->isPlaying());  // waiting counts as playing
  std::vector<float> out = Pull(2048);
  EXPECT_EQ(out[479 * 2], 0.0f);
  EXPECT_FLOAT_EQ(out[480 * 2], 0.25f);
  EXPECT_FLOAT_EQ(out[1479 * 2], 0.25f);
  EXPECT_EQ(out[1480 * 2], 0.0f);
  EXPECT_FALSE(once->isPlaying());  // ended

  host::AudioSource* looped = Source();
  looped->clip = Level(0.25f, 100);
  looped->SetLoop(true);
  looped->Play();
  out = Pull(1000);
  // Frame 999 is the last of the tenth pass over 100 frames.
  EXPECT_FLOAT_EQ(out[999 * 2], 0.25f);
  EXPECT_TRUE(looped->isPlaying());
}

TEST_F(EngineAudioTest, SourcesMixAndClipAtFullScale) {
  host::AudioSource* a = Source();
  host::AudioSource* b = Source();
  a->clip = Level(0.3f, 1000);
  b->clip = Level(0.4f, 1000);
  a->Play();
  b->Play();
  EXPECT_FLOAT_EQ(Pull(16)[0], 0.7f);
  b->clip = Level(0.9f, 1000);
  b->Play();  // restarts with the new clip
  // 0.3 + 0.9 = 1.2, held at full scale; `a` is still within its 1000 frames.
  EXPECT_FLOAT_EQ(Pull(16)[0], 1.0f);
  // A destroyed source goes quiet and frees its voice.
  world().DestroyImmediate(&b->gameObject());
  EXPECT_FLOAT_EQ(Pull(16)[0], 0.3f);
}

TEST(EngineAudioOutput, WithoutACaptureTheMixerRunsOnItsOwnClock) {
  host::AudioMixer::Shutdown();
  // The sink is chosen when Get() makes a new mixer, hence the shutdown before and the unset
  // straight after.
  setenv("TILES_AUDIO_SINK", "null", 1);
  host::AudioMixer& mixer = host::AudioMixer::Get();
  unsetenv("TILES_AUDIO_SINK");
  EXPECT_EQ(mixer.kind(), host::AudioOutputKind::Null);
  EXPECT_EQ(host::AudioMixer::Configuration().sampleRate, 48000);
  const int voice = mixer.AcquireVoice();
  auto data = std::make_shared<host::ClipData>();
  data->samples.assign(48000 * 2, 0.1f);
  data->frames = 48000;
  data->rate = 48000;
  mixer.Play(voice, data, 1.0f, false, 0, 0);
  const auto start = std::chrono::steady_clock::now();
  // 2400 frames are 50 ms of the one-second clip, so it is still playing afterwards; the deadline
  // turns a stuck clock into a failure instead of a hang.
  while (mixer.Position(voice) < 2400 &&
         std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_GE(mixer.Position(voice), 2400);
  EXPECT_TRUE(mixer.IsPlaying(voice));
  host::AudioMixer::Shutdown();
}

}  // namespace
