// The game's entry to the song player forwards each call to the selected backend.
#include <gtest/gtest.h>

#include <functional>

#include "audio/LLAudioPlayer.hpp"
#include "audio/TessaroNativeAudio.hpp"
#include "tests/audio/FakeAudioPlayer.hpp"
#include "tests/support/HostTest.hpp"

namespace {

// Places a recording backend behind LLAudioPlayer and calls the game's entry point in front of it.
// One test compares the calls that arrive at the backend, the other sets the backend's answers and
// reads them back through the entry point. No sound library is needed for either.
class TessaroNativeAudioTest : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    LLAudioPlayer::Instance()->SetCurrentPlayer(&fake);
  }
  // LLAudioPlayer is given this object's address. As a fixture member it is destroyed only after
  // TearDown has run.
  FakeAudioPlayer fake;
};

TEST_F(TessaroNativeAudioTest, EachOperationReachesTheBackend) {
  TessaroNativeAudio& audio = TessaroNativeAudio::Instance();
  struct Case {
    std::function<void()> call;
    std::vector<std::string> expected;
  };
  // The whole list is compared, so order and extra calls count, and an empty list means that
  // nothing may reach the backend. PlayChangePitchAndVolume takes the volume first but sends the
  // pitch first.
  const std::vector<Case> cases = {
      {[&] { (void)audio.LoadMusicPlayer("/songs/a.mp3"); }, {"LoadMusicFile(/songs/a.mp3)"}},
      {[&] { audio.ReleaseOldData(); }, {"ReleaseLoadedFile()"}},
      {[&] { audio.SetPlayOrPause(false); }, {"SetPlayPause(true)"}},  // false plays
      {[&] { audio.SetPlayOrPause(true); }, {"SetPlayPause(false)"}},  // true pauses
      {[&] { audio.PlayMuteAtStart(); }, {}},
      {[&] { audio.PlayAtPosition(39333, 1.0f, 1.5f); }, {"PlayAtPosition(39333,1,1.5)"}},
      {[&] { audio.PlayChangePitchAndVolume(0.5f, 2.5f); },
       {"SetMusicPitch(2.5)", "SetMusicVolume(0.5)"}},
      {[&] { audio.HostChangePitch(1.7f); }, {"SetMusicPitch(1.7)"}},
      {[&] { audio.HostChangeVolume(0.25f); }, {"SetMusicVolume(0.25)"}},
      {[&] { audio.PlayWithVolumeAndSpeed(1.0f, 3.4f); }, {"PlayWithVolumeAndSpeed(1,3.4)"}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    fake.calls.clear();
    cases[i].call();
    EXPECT_EQ(fake.calls, cases[i].expected);
  }
}

TEST_F(TessaroNativeAudioTest, AnswersComeFromTheBackend) {
  TessaroNativeAudio& audio = TessaroNativeAudio::Instance();
  fake.duration = 93.5f;
  fake.volume = 0.3f;
  fake.positionMs = 12500.0;
  fake.playing = true;
  fake.loadResult = false;
  EXPECT_FLOAT_EQ(audio.GetClipLength(), 93.5f);
  EXPECT_FLOAT_EQ(audio.GetCurrentVolume(), 0.3f);
  // The backend answers in milliseconds and the game reads seconds: 12500 becomes 12.5.
  EXPECT_FLOAT_EQ(audio.GetCurrentTimeInClip(), 12.5f);
  EXPECT_TRUE(audio.IsPlay());
  EXPECT_FALSE(audio.LoadMusicPlayer("x"));
}

}  // namespace
