// Menu music and effects on the engine's sources, rendered by the capture output.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "audio/AudioEffectManager.hpp"
#include "host/audio/AudioMixer.hpp"
#include "tests/native/TestSignals.hpp"
#include "tests/support/HostTest.hpp"

namespace {

// Plays menu music and effects through the sound manager and judges them both by the state of its
// sources and by the samples that reach a capture output. SetUp fills some of the manager's clips
// with constant levels, so a rendered sample is simply clip level times source volume, summed over
// the sources that sound. Two kinds of time matter: Output() renders one block of audio, while
// Frames() steps the game, which is what moves the fades. Each test has to advance the one its
// expectation depends on.
class AudioEffectManagerTest : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host::AudioMixer::UseCapture(48000, 256);
    manager = AudioEffectManager::Instance();
    manager->bgEffect = Level("bg", 0.5f);
    manager->missNote = Level("miss", 0.5f);
    manager->onlineDeath = Level("death", 0.5f);
    manager->onlineWinResult = Level("result", 0.5f);
  }
  void TearDown() override {
    HostTest::TearDown();
    host::AudioMixer::Shutdown();
  }
  static std::shared_ptr<host::AudioClip> Level(const char* name, float level) {
    // A flat waveform gives the same sample at every position, so the expected outputs do not
    // depend on how far a clip has played.
    return host::AudioClip::FromSamples(name, std::vector<float>(48000 * 2, level), 48000);
  }
  float Output() {
    std::vector<float> out(256 * 2);
    host::AudioMixer::Get().Render(out.data(), 256);
    // Samples are interleaved in stereo, so index 510 is the first channel of the block's last
    // frame.
    return out[255 * 2];
  }
  AudioEffectManager* manager = nullptr;
};

TEST_F(AudioEffectManagerTest, MenuMusicLoopsQuietlyAfterItsDelay) {
  manager->PlayBG(0.5f);
  EXPECT_TRUE(manager->bgAu->isPlaying());
  EXPECT_TRUE(manager->bgAu->loop());
  EXPECT_FLOAT_EQ(manager->bgAu->volume(), 0.2f);
  EXPECT_EQ(manager->bgAu->clip, manager->bgEffect);
  // One block is 256 / 48000 s, about 5 ms, far inside the 0.5 s delay. The source already counts
  // as playing while it waits.
  EXPECT_EQ(Output(), 0.0f);               // still waiting
  manager->PlayBG(0.0f);                   // already playing: nothing changes
  // 100 blocks are 25600 frames, about 0.53 s, which outlasts the delay. The next block then holds
  // the clip's 0.5 times the music volume 0.2, which is 0.1.
  for (int i = 0; i < 100; ++i) Output();  // > 0.5 s of audio
  EXPECT_FLOAT_EQ(Output(), 0.1f);
  manager->mute = true;
  // The flag was set directly, not through MuteBGSound, so no fade ends the music. It is stopped
  // by hand so that PlayBG has something to refuse.
  manager->bgAu->Stop();
  manager->PlayBG(0.0f);  // muted: stays off
  EXPECT_FALSE(manager->bgAu->isPlaying());
}

TEST_F(AudioEffectManagerTest, StopFadesOverOneSecondThenStops) {
  manager->PlayBG(0.0f);
  Frames(30);  // half a second of game time
  manager->StopBG();
  // 30 frames are half a second, so the fade is caught midway: still playing, with a volume
  // between 0 and the starting 0.2.
  Frames(30);
  EXPECT_TRUE(manager->bgAu->isPlaying());
  EXPECT_LT(manager->bgAu->volume(), 0.2f);
  EXPECT_GT(manager->bgAu->volume(), 0.0f);
  // One frame more than the second half, so that the fade's end has surely been passed.
  Frames(31);
  EXPECT_FALSE(manager->bgAu->isPlaying());
  // The volume is not left at the faded zero. PlayBG sets its own 0.2 again at the next start.
  EXPECT_FLOAT_EQ(manager->bgAu->volume(), 0.5f);
}

TEST_F(AudioEffectManagerTest, MutingTwiceFadesOnceAndUnmutingPlaysAgain) {
  manager->PlayBG(0.0f);
  manager->MuteBGSound(true);
  // The fade is a single tween, so the count of active tweens shows whether a repeated call has
  // started another.
  EXPECT_EQ(engine().tweens().ActiveCount(), 1u);
  Frames(20);
  const float during = manager->bgAu->volume();
  manager->MuteBGSound(true);  // the same again: nothing
  EXPECT_EQ(engine().tweens().ActiveCount(), 1u);
  EXPECT_FLOAT_EQ(manager->bgAu->volume(), during);
  // Unmuting in the middle of the fade finishes it at once and starts the music again.
  manager->MuteBGSound(false);
  EXPECT_FALSE(manager->mute);
  EXPECT_TRUE(manager->bgAu->isPlaying());
  EXPECT_FLOAT_EQ(manager->bgAu->volume(), 0.2f);
  // 70 frames are longer than the one-second fade. If its tween had survived the unmuting, it
  // would have stopped the music by now.
  Frames(70);
  EXPECT_TRUE(manager->bgAu->isPlaying());
}

TEST_F(AudioEffectManagerTest, NamedEffectsUseTheirSourcesAndVolumes) {
  manager->PlayMissNote();
  EXPECT_EQ(manager->effectAu->clip, manager->missNote);
  EXPECT_FLOAT_EQ(manager->effectAu->volume(), 1.0f);
  EXPECT_FALSE(manager->effectAu->loop());
  EXPECT_TRUE(manager->effectAu->isPlaying());
  EXPECT_FLOAT_EQ(Output(), 0.5f);
  manager->PlayOnlineDeath();
  EXPECT_EQ(manager->effectAu2->clip, manager->onlineDeath);
  EXPECT_FLOAT_EQ(manager->effectAu2->volume(), 0.65f);
  manager->PlayOnlineWinResult();
  EXPECT_FLOAT_EQ(manager->effectAu2->volume(), 0.5f);
  // The miss sound still plays on effectAu at 0.5 × 1.0, and the win result has replaced the death
  // sound on effectAu2 at 0.5 × 0.5. The two sources add up to 0.75.
  EXPECT_FLOAT_EQ(Output(), 0.5f + 0.25f);
  // An effect without its clip stays silent.
  manager->PlayTabChange();
  // SetUp gives changeTab no clip. The call still takes over effectAu, so the miss sound that was
  // playing there ends.
  EXPECT_FALSE(manager->effectAu->isPlaying());
}

TEST_F(AudioEffectManagerTest, ClipsLoadFromAFolderByName) {
  test_signals::WriteTone(dataDir / "missNote.wav", 48000, 0.2, 880.0);
  test_signals::WriteTone(dataDir / "levelPopUp.wav", 48000, 0.2, 660.0);
  // The result counts the clips that were loaded from files, not the clips the manager holds.
  EXPECT_EQ(manager->LoadClips(dataDir), 2);
  ASSERT_NE(manager->levelPopUp, nullptr);
  EXPECT_NEAR(manager->levelPopUp->length(), 0.2f, 1e-3f);
  EXPECT_NE(manager->bgEffect, nullptr) << "a clip without a file keeps what it had";
}

TEST_F(AudioEffectManagerTest, ClipsLoadingInTheBackgroundAreTakenByTheFirstSoundOrFrame) {
  test_signals::WriteTone(dataDir / "missNote.wav", 48000, 0.2, 880.0);
  test_signals::WriteTone(dataDir / "changeTab.wav", 48000, 0.3, 660.0);
  struct Case {
    const char* name;
    bool byFrame;  // else by playing a sound at once
  };
  for (const Case c : {Case{"a sound", false}, Case{"a frame", true}}) {
    SCOPED_TRACE(c.name);
    // The manager is shared by both passes, so the clip taken in the first would otherwise satisfy
    // the second pass's check.
    manager->changeTab = nullptr;
    manager->LoadClipsInBackground(dataDir);
    EXPECT_TRUE(manager->clipsPending());
    if (c.byFrame) {
      // Bounded: the two clips decode in milliseconds.
      for (int i = 0; i < 2000 && manager->clipsPending(); ++i) {
        manager->Update();
        // Update() does not wait for the loader, so the loop sleeps between tries and gives up
        // after roughly two seconds at the least.
        if (manager->clipsPending()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      EXPECT_FALSE(manager->clipsPending());
      ASSERT_NE(manager->changeTab, nullptr);
    } else {
      manager->PlayTabChange();  // waits for the clips
      EXPECT_FALSE(manager->clipsPending());
      ASSERT_NE(manager->changeTab, nullptr);
      EXPECT_EQ(manager->effectAu->clip, manager->changeTab);
      EXPECT_TRUE(manager->effectAu->isPlaying());
    }
    EXPECT_NEAR(manager->changeTab->length(), 0.3f, 1e-3f);
    EXPECT_NE(manager->bgEffect, nullptr);
  }
  EXPECT_TRUE(log.Contains(host::LogLevel::Info, "Loaded 2 sound clips from"));
}

}  // namespace
