// Gameplay sound sync against a test double of the song player.
#include <gtest/gtest.h>

#include "audio/InGameSoundOperations.hpp"
#include "audio/LLAudioPlayer.hpp"
#include "audio/TessaroSoundControl.hpp"
#include "host/core/GameObject.hpp"
#include "online/GlobalService.hpp"
#include "startup/ConfigManager.hpp"
#include "tests/audio/FakeAudioPlayer.hpp"
#include "tests/support/HostTest.hpp"

namespace {

// Fixes how tile presses steer the song. A press handled by TessaroSoundControl opens a time
// window, and the state of that window together with the song's position decides whether the next
// press moves the song or only adjusts pitch and volume. InGameSoundOperations sits above it, adds
// the play delay and uses shouldRepositionAudio to choose between anchoring the song and letting
// it run. The fixture sets up a song with three speed segments and clears the fake's record, so a
// test sees only its own calls.
class SoundSyncTest : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    LLAudioPlayer::Instance()->SetCurrentPlayer(&fake);
    song = std::make_shared<ConfigSongDataItem>();
    // Three segments of game time: from 0 s at speed 1, from 20 s at 1.25 and from 40 s at 1.5.
    song->str_SongClip = "0,20,40";
    song->str_SongSpeed = "1,1.25,1.5";
    song->addExtraDistance = 3.0f;
    song->beginDistanceBySecond = 2.0f;
    GlobalService::Instance()->SetCurrentSongPlay(song);
    control = world().CreateObject("Game")->AddComponent<TessaroSoundControl>();
    ops.audio1 = control;
    ops.shouldRepositionAudio = true;
    // The fake player must be selected by now, because this step asks it for the song's length.
    // End follows Begin, as in the game's own setup.
    ops.BeginSetupInGameData();
    ops.EndSetupInGameData();
    fake.calls.clear();
  }
  static NoteData Tile(float speedBegin = 1.0f, bool last = false) {
    NoteData note;
    note.speedBegin = speedBegin;
    note.isLastNote = last;
    return note;
  }

  FakeAudioPlayer fake;
  std::shared_ptr<ConfigSongDataItem> song;
  TessaroSoundControl* control = nullptr;
  InGameSoundOperations ops;
};

TEST(SongTime, GameTimeAcrossSegments) {
  // Each stretch of game time is divided by its segment's speed. For 45 that is 20 / 1 + 20 / 1.25
  // + 5 / 1.5 = 39.333, and for 25 it is 20 + 5 / 1.25 = 24. A boundary such as 40 gives 36, and a
  // time before the start comes back unchanged.
  const std::vector<float> clip = {0, 20, 40}, speed = {1.0f, 1.25f, 1.5f};
  struct Case {
    float fromTime;
    double songTime;
  };
  for (const Case& c : {Case{45, 20 + 16 + 5 / 1.5}, Case{10, 10}, Case{20, 20}, Case{25, 24},
                        Case{40, 36}, Case{-1, -1}}) {
    EXPECT_NEAR(TessaroSoundControl::GameTimeToSongTime(c.fromTime, clip, speed), c.songTime, 1e-5)
        << c.fromTime;
  }
  EXPECT_NEAR(TessaroSoundControl::GameTimeToSongTime(45, {0, 20, 40}, {1, 1, 1}), 45.0, 1e-6);
  // A zero speed in the catalogue counts as 1 rather than sending the song to infinity.
  EXPECT_NEAR(TessaroSoundControl::GameTimeToSongTime(30, {0, 20}, {1, 0}), 30.0, 1e-6);
}

TEST_F(SoundSyncTest, SetupReadsTheSongLengthThenResets) {
  // The fixture's setup has already read the default of 120, so a new value shows that setup asks
  // again.
  fake.duration = 93.0f;
  fake.calls.clear();
  ops.BeginSetupInGameData();
  EXPECT_FLOAT_EQ(control->timeClip, 93.0f);
  EXPECT_FLOAT_EQ(control->GetCurrentClipTime(), 93.0f);
  // A speed of -1 marks that no tile has been pressed since setup.
  EXPECT_FLOAT_EQ(control->noteSpeed, -1.0f);
  EXPECT_FALSE(control->isPlay);
  ops.EndSetupInGameData();
  EXPECT_EQ(fake.calls, std::vector<std::string>{"GetMusicDuration()"});  // reset does nothing
}

TEST_F(SoundSyncTest, FirstPressMovesTheSongToTheTileWithPitchCappedButSpeedNot) {
  // Game time 45 becomes song time 39.333 s, sent as 39333 ms. The plain speed command carries the
  // full 3.4, while the pitch sent with the position is held to 3.
  ops.PlaySound(Tile(1.5f), 45.0f - 0.1f, 0.6f, 3.4f);  // AUDIO_DELAY_PLAY 0.1 brings it to 45
  EXPECT_EQ(fake.Commands(), (std::vector<std::string>{"PlayWithVolumeAndSpeed(1,3.4)",
                                                       "PlayAtPosition(39333,1,3)"}));
  EXPECT_TRUE(control->isPlay);
  // Uses the capped pitch times the tile's own speed, 3 x 1.5 = 4.5. The window's length is the
  // tile's distance over that speed, 0.6 / 4.5, or about 0.133 s.
  EXPECT_FLOAT_EQ(control->noteSpeed, 3.0f * 1.5f);
  EXPECT_FLOAT_EQ(control->timeEnd, 0.6f / 4.5f);
  // The press that moves the song uses up the flag, so one request to reposition moves it once.
  EXPECT_FALSE(ops.shouldRepositionAudio);

  // Later presses in the same scene only set speed and volume.
  fake.calls.clear();
  ops.PlaySound(Tile(), 50.0f, 0.6f, 1.2f);
  EXPECT_EQ(fake.Commands(), std::vector<std::string>{"PlayWithVolumeAndSpeed(1,1.2)"});
}

TEST_F(SoundSyncTest, WithoutTheRepositionFlagTheSongRunsOn) {
  ops.shouldRepositionAudio = false;
  ops.PlaySound(Tile(), 12.0f, 0.6f, 1.0f);
  EXPECT_EQ(fake.Commands(), std::vector<std::string>{"PlayWithVolumeAndSpeed(1,1)"});
  // isPlay tells whether a window is open, not whether the song sounds, so it stays false although
  // the song was started.
  EXPECT_FALSE(control->isPlay);
}

TEST_F(SoundSyncTest, ContinueOrRepositionDependsOnTheWindowAndTheDistance) {
  // Open a window at song time 10 s (noteSpeed 2, timeEnd 0.3).
  control->PlaySound(Tile(), 10.0f, 0.6f, 2.0f);
  ASSERT_FLOAT_EQ(control->timeEnd, 0.3f);
  struct Case {
    const char* name;
    float timePass;   // into the window
    double playedMs;  // where the song is
    bool continues;
  };
  // To continue, the press must pass two tests: less than 0.15 s of the window is left, and the
  // song is at most 500 ms from the 10000 ms target. With 0.25 passed, 0.05 s is left, so the
  // distance decides; 500 still continues and 501 does not.
  const std::vector<Case> cases = {
      {"near the end, song close", 0.25f, 10400.0, true},
      {"near the end, song just within the limit", 0.25f, 10000.0 + 500.0, true},
      {"near the end, song too far", 0.25f, 10000.0 + 501.0, false},
      {"early in the window", 0.05f, 10000.0, false},  // |0.3 - 0.05| >= 0.15
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The press in the previous case has changed the window, so its whole state is put back before
    // each one.
    control->isPlay = true;
    control->noteSpeed = 2.0f;
    control->timeEnd = 0.3f;
    control->timePass = c.timePass;
    fake.positionMs = c.playedMs;
    fake.calls.clear();
    control->PlaySound(Tile(), 10.0f, 0.6f, 1.5f);
    EXPECT_TRUE(control->isPlay);
    EXPECT_FLOAT_EQ(control->timePass, 0.0f);
    if (c.continues) {
      EXPECT_EQ(fake.Commands(),
                (std::vector<std::string>{"SetMusicPitch(1.5)", "SetMusicVolume(1)"}));
      EXPECT_FLOAT_EQ(control->noteSpeed, 2.0f);  // kept
      // The rest of the old window is carried over as distance: 0.05 s at speed 2 is 0.1, which
      // takes 0.0667 s at 1.5. Added to the new tile's 0.6 / 1.5 = 0.4, the window lasts about
      // 0.467 s.
      EXPECT_FLOAT_EQ(control->timeEnd, 0.6f / 1.5f + (0.3f - c.timePass) * 2.0f / 1.5f);
    } else {
      EXPECT_EQ(fake.Commands(), std::vector<std::string>{"PlayAtPosition(10000,1,1.5)"});
      EXPECT_FLOAT_EQ(control->noteSpeed, 1.5f);
      // After a move nothing is carried over, so the window covers the new tile alone, 0.4 s.
      EXPECT_FLOAT_EQ(control->timeEnd, 0.6f / 1.5f);
    }
  }
}

TEST_F(SoundSyncTest, WindowClosesAfterItsEndMarginWithoutStoppingTheSong) {
  struct Case {
    float speed;
    bool last;
    float margin;
  };
  // The end margin is 0.3 s at speed 0.5 and 0.15 s at speed 2, and a last note has none whatever
  // its speed.
  for (const Case& c :
       {Case{0.5f, false, 0.3f}, Case{2.0f, false, 0.15f}, Case{0.5f, true, 0.0f}}) {
    SCOPED_TRACE(c.speed);
    control->PlaySound(Tile(1.0f, c.last), 5.0f, 0.6f, c.speed);
    EXPECT_FLOAT_EQ(control->GetTimeSmoothEnd(), c.margin);
    const float window = control->timeEnd + c.margin;
    fake.calls.clear();
    // Stops 0.01 s before the window's end; the next step of 0.02 s crosses it. At speed 0.5 the
    // end is 0.6 / 0.5 + 0.3 = 1.5 s.
    control->ProcessUpdate(window - 0.01f);
    EXPECT_TRUE(control->isPlay);
    control->ProcessUpdate(0.02f);
    EXPECT_FALSE(control->isPlay);
    EXPECT_TRUE(fake.Commands().empty());  // the song is not stopped
    control->ProcessUpdate(1.0f);          // a closed window stays closed
    EXPECT_FALSE(control->isPlay);
  }
  // After Setup (noteSpeed -1) both margins are the configured values.
  control->Setup();
  // The loop finished on a last note, whose end margin is 0, so an ordinary tile has to replace it
  // before the margins are read.
  control->noteData = Tile();
  EXPECT_FLOAT_EQ(control->GetTimeSmoothBegin(), 0.15f);
  EXPECT_FLOAT_EQ(control->GetTimeSmoothEnd(), 0.15f);
}

TEST_F(SoundSyncTest, GameOverMutesTheSongWithoutPausingIt) {
  control->PlaySound(Tile(), 5.0f, 0.6f, 1.0f);
  control->isPlay = true;
  control->timePass = 0.2f;
  fake.calls.clear();
  ops.ForceStopSound();
  EXPECT_FALSE(control->isPlay);
  EXPECT_FLOAT_EQ(control->timePass, 0.0f);
  // True means play, so the song keeps running at volume 0 and its position goes on moving.
  EXPECT_EQ(fake.Commands(), (std::vector<std::string>{"SetPlayPause(true)", "SetMusicVolume(0)"}));
}

// A held run pauses a playing song once and resumes it once; the next press anchors it again.
TEST_F(SoundSyncTest, HoldingTheRunPausesTheSongAndAnchorsItAfter) {
  // Starts with the flag off, so finding it on after the hold shows that the hold itself set it.
  ops.shouldRepositionAudio = false;
  fake.playing = true;
  fake.calls.clear();
  ops.HoldForPause();
  // After the first hold the fake no longer reports playing. The repeated hold must not forget
  // that the song was playing before, or the resume would not start it.
  ops.HoldForPause();
  EXPECT_TRUE(ops.shouldRepositionAudio);
  ops.ResumeAfterPause();
  ops.ResumeAfterPause();
  EXPECT_EQ(fake.Commands(),
            (std::vector<std::string>{"SetPlayPause(false)", "SetPlayPause(true)"}));
  // A song that is not playing is not started by the end of the hold.
  fake.playing = false;
  fake.calls.clear();
  ops.HoldForPause();
  // The fake was set to not playing before this hold, so there is nothing to pause and nothing to
  // bring back.
  ops.ResumeAfterPause();
  EXPECT_TRUE(fake.Commands().empty());
}

TEST_F(SoundSyncTest, TutorialVolumeStepsNeverGoBelowZero) {
  struct Case {
    float volume, delta;
    const char* expected;
  };
  // The step is added to the volume the backend reports: 0.05 - 0.1 would be -0.05 and is sent as
  // 0, while 0.95 + 0.1 goes out as 1.05.
  for (const Case& c :
       {Case{0.05f, -0.1f, "SetMusicVolume(0)"}, Case{0.5f, -0.1f, "SetMusicVolume(0.4)"},
        Case{0.1f, -0.1f, "SetMusicVolume(0)"},
        Case{0.95f, 0.1f, "SetMusicVolume(1.05)"}}) {  // no upper bound here
    fake.volume = c.volume;
    fake.calls.clear();
    control->ChangeVolumForTutorial(c.delta);
    EXPECT_EQ(fake.Commands(), std::vector<std::string>{c.expected}) << c.volume << c.delta;
  }
  fake.calls.clear();
  control->PauseForTutorial();
  control->PlayForTutorial();
  EXPECT_EQ(fake.Commands(),
            (std::vector<std::string>{"SetPlayPause(false)", "SetPlayPause(true)"}));
}

TEST_F(SoundSyncTest, StartTileStartsTheSongWhenTheFirstTileReachesTheLine) {
  // The wait is addExtraDistance over beginDistanceBySecond. At 60 frames a second, 1.5 s is 90
  // frames, so 60 frames are too few and the 40 after them pass the mark.
  ops.PlaySoundStart();  // 3 / 2 = 1.5 s
  EXPECT_TRUE(fake.Commands().empty());
  Frames(60);  // 1 s
  EXPECT_TRUE(fake.Commands().empty());
  Frames(40);
  EXPECT_EQ(fake.Commands(), std::vector<std::string>{"PlayWithVolumeAndSpeed(1,1)"});

  // A song without lead-in distances starts at once instead of never.
  song->beginDistanceBySecond = 0.0f;
  fake.calls.clear();
  ops.PlaySoundStart();
  EXPECT_EQ(fake.Commands(), std::vector<std::string>{"PlayWithVolumeAndSpeed(1,1)"});
}

TEST_F(SoundSyncTest, EveryFrameAdvancesTheWindow) {
  // The window closes at 0.65 s. The first update reaches 0.4 s and leaves it open; the second
  // brings the total to 0.7 s and closes it.
  control->PlaySound(Tile(), 5.0f, 0.5f, 1.0f);  // 0.5 s + 0.15 s margin
  ops.Update(0.4f);
  EXPECT_TRUE(control->isPlay);
  ops.Update(0.3f);
  EXPECT_FALSE(control->isPlay);
}

}  // namespace
