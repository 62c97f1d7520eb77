// The run's progression: awards, loops and speeds, challenge runs, scroll speed per screen.
#include <gtest/gtest.h>

#include "gameplay/TessaroGameplayData.hpp"
#include "host/physics/Screen.hpp"
#include "tests/gameplay/BoardFixture.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using testing_support::HostTest;

// Feeds marker notes to the gameplay data singleton and checks the counters, speeds and awards it
// keeps. SetUp fixes a 540x960 screen, a three-segment song and a 30-entry level, and tests that
// count presses call ResetNewGame first. Even marker events end a segment, odd ones start one, and
// event 1 starts a loop. Some tests write inGameTrack or inGamePointPress directly to jump ahead
// in a run. TearDown resets the screen because its size is global and one test changes it.
class SpeedModelTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host::Screen::SetSize(540, 960);
    data().SetSongOverride(testing_support::MakeTestSong());
    data().SetNotesData(testing_support::MakeLevel(30));
  }
  void TearDown() override {
    host::Screen::Reset();
    HostTest::TearDown();
  }
  TessaroGameplayData& data() { return TessaroGameplayData::Instance(); }
  NoteData Marker(int e) {
    NoteData n;
    n.noteEvent = e;
    return n;
  }
};

// Star 7 is cut to 6, the top, where there is no next star and the distance is -1. After a reset,
// 4 presses towards the first threshold of 9 leave 5.
TEST_F(SpeedModelTest, StarSetterAndTilesTillNextStar) {
  data().SetStar(7);
  EXPECT_EQ(data().Star(), 6);
  data().SetStar(5);
  EXPECT_EQ(data().Star(), 5);
  data().SetStar(6);
  EXPECT_EQ(data().GetNumTileTillNextStar(), -1);
  data().ResetNewGame();
  EXPECT_EQ(data().pointToNextStar, (std::array<int, 7>{0, 9, 19, 29, 38, 58, 87}));
  data().inGamePointPress = 4;
  EXPECT_EQ(data().GetNumTileTillNextStar(), 5);
}

// Loop starts before tracks 1, 4, 7 and 10 plus ten segment ends make the 14 presses. The sixth
// award falls on track 9, so track 10 gives none.
TEST_F(SpeedModelTest, AwardsComeAtSegmentEndsAcrossLoops) {
  data().ResetNewGame();
  std::vector<int> awardsAt;
  // Nine segment ends (three loops of three segments), with the loop starts between them.
  for (int track = 1; track <= 10; ++track) {
    if ((track - 1) % 3 == 0) data().IncreasePressSuccess(Marker(1));
    if (data().IncreasePressSuccess(Marker(2 * ((track - 1) % 3 + 1)))) awardsAt.push_back(track);
  }
  EXPECT_EQ(awardsAt, (std::vector<int>{1, 2, 3, 4, 6, 9}));
  EXPECT_EQ(data().Star(), 6);
  EXPECT_EQ(data().inGamePointPress, 14);
}

TEST_F(SpeedModelTest, SpeedRisesAtEachLoopStartOnly) {
  data().ResetNewGame();
  EXPECT_FLOAT_EQ(data().speed, 1.0f);
  data().IncreasePressSuccess(Marker(1));  // the very first tile: nothing changes
  EXPECT_FLOAT_EQ(data().speed, 1.0f);
  // Three finished segments are one loop, 1.0 + 0.3; six are two loops, 1.0 + 0.6.
  data().inGameTrack = 3;
  data().IncreasePressSuccess(Marker(1));
  EXPECT_FLOAT_EQ(data().speed, 1.3f);
  data().inGameTrack = 6;
  data().IncreasePressSuccess(Marker(1));
  EXPECT_FLOAT_EQ(data().speed, 1.6f);
}

TEST_F(SpeedModelTest, SegmentFactorAndScrollSpeedFollowTheScreen) {
  data().ResetNewGame();
  data().inGameTrack = 5;  // segment index 2 on a three-segment song
  data().SetCameraSpeed();
  EXPECT_FLOAT_EQ(data().GetSpeedSoundTrack(), 1.4f);
  EXPECT_FLOAT_EQ(data().cameraSpeed, 1.4f * 480.0f);
  host::Screen::SetSize(768, 1024);  // 3:4
  // cameraSpeed is stored, so it has to be set again after the resize: 0.75 * 672 = 504.
  data().SetCameraSpeed();
  EXPECT_NEAR(data().cameraSpeed, 0.75f * 1.4f * 480.0f, 1e-3f);
}

TEST_F(SpeedModelTest, ChallengeRunsCountSegmentsButAwardNothing) {
  data().ResetNewGame();
  const auto table = data().pointToNextStar;
  // The mode has to be set before the second reset, which would otherwise rebuild the table for 60
  // entries.
  data().gameMode = GameMode::CHALLENGE_SKILLED;
  data().SetNotesData(testing_support::MakeLevel(60));
  data().ResetNewGame();
  EXPECT_EQ(data().pointToNextStar, table) << "a challenge run keeps the old table";
  EXPECT_FALSE(data().IncreasePressSuccess(Marker(2)));
  EXPECT_EQ(data().inGameTrack, 1);
  EXPECT_EQ(data().Star(), 0);
  // Event 3 opens segment index 1, whose factor of 1.2 gives 576.
  data().IncreasePressSuccess(Marker(3));
  EXPECT_FLOAT_EQ(data().cameraSpeed, 1.2f * 480.0f);
}

TEST_F(SpeedModelTest, TotalNotesCountPairsTwice) {
  data().SetNotesData(testing_support::MakeLevel(9, 1.0f, 1.0f, {2}, 1.0f, {4, 5}));
  // Nine entries, with one more note for each of the pairs at 4 and 5.
  EXPECT_EQ(data().GetTotalNote(), 11);
  data().btnFunc = BtnFunc::Challenge_master;
  data().ApplyRequestedMode();
  EXPECT_EQ(data().gameMode, GameMode::CHALLENGE_MASTER);
  EXPECT_EQ(data().btnFunc, BtnFunc::Normal);
}

}  // namespace
