// The song through a tutorial run, measured with the real song player's own position: it fades
// and stops while the board waits on a guided tile, and goes on in step after the tap.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/LLAudioPlayer.hpp"
#include "audio/NativeAudioPlayer.hpp"
#include "audio/TessaroNativeAudio.hpp"
#include "audio/TessaroSoundControl.hpp"
#include "gameplay/BoardSyncMeter.hpp"
#include "gameplay/BoardTestPlayer.hpp"
#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/GameRandom.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/Settings.hpp"
#include "host/input/Input.hpp"
#include "host/physics/Screen.hpp"
#include "online/GlobalService.hpp"
#include "tests/gameplay/BoardFixture.hpp"
#include "tests/native/TestSignals.hpp"

namespace {

constexpr double kLimitMs = 30.0;

class TutorialSyncTest : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host::Screen::SetSize(540, 960);
    host::Input::Install(engine());
    GameRandom::Seed(9);
    auto song = testing_support::MakeTestSong(960.0f);
    song->str_SongClip = "0,4.5,8.5";
    song->addExtraDistance = 960.0f;
    GlobalService::Instance()->SetCurrentSongPlay(song);
    TessaroGameplayData::Instance().SetNotesData(testing_support::MakeLevel(36, 0.5f, 0.5f));
    NativeAudioPlayer::SetLibraryOverride(LOWLATENCYPLAYER_PATH);
    ASSERT_TRUE(NativeAudioPlayer::Instance()->UseSteppedOutputDrivenBy(engine()));
    const auto wav = dataDir / "song.wav";
    test_signals::WriteTone(wav, 48000, 30.0, 440.0);
    ASSERT_TRUE(TessaroNativeAudio::Instance().LoadMusicPlayer(wav.string()));

    host::Settings::SetInt("tutorial2", 1);  // started from the tutorial offer: no prompt
    TessaroGameplayData::Instance().btnFunc = BtnFunc::Tutorial;
    auto* sound = world().CreateObject("sound")->AddComponent<TessaroSoundControl>();
    board = GameBoard::Build(sound);
    meter.Attach(*board.board);
    board.stream->OnGameOver.push_back([this] { ++gameOvers; });
    board.StartRun();
    player = world().CreateObject("player")->AddComponent<BoardTestPlayer>();
  }
  void TearDown() override {
    NativeAudioPlayer::SetLibraryOverride("");
    host::Screen::Reset();
    HostTest::TearDown();
  }
  template <class Pred>
  bool PlayUntil(Pred pred, int frames) {
    for (int i = 0; i < frames && !pred(); ++i) Frames(1);
    return pred();
  }
  double SongMs() { return LLAudioPlayer::Instance()->GetCurrentPlayedPositionMs(); }
  GameState state() const { return board.stream->currentState; }

  GameBoard board;
  BoardSyncMeter meter;
  BoardTestPlayer* player = nullptr;
  int gameOvers = 0;
};

TEST_F(TutorialSyncTest, TheSongWaitsWithTheBoardAtEachStopAndKeepsStepAfterTheTap) {
  ASSERT_EQ(board.board->isTutorial, 1);
  player->tutorialTapDelay = 2.0f;  // the player takes a while at each stop
  for (int stop = 0; stop < 2; ++stop) {
    ASSERT_TRUE(PlayUntil([&] { return state() == GameState::Tutorial; }, 3000)) << stop;
    // Faded out on the way in, then stopped with the board.
    EXPECT_LE(TessaroNativeAudio::Instance().GetCurrentVolume(), 0.05f) << stop;
    const double atStop = SongMs();
    Frames(90);
    EXPECT_NEAR(SongMs(), atStop, 25.0) << "the song waits at stop " << stop;
    EXPECT_EQ(state(), GameState::Tutorial);
    ASSERT_TRUE(PlayUntil([&] { return state() == GameState::Playing; }, 120)) << stop;
    EXPECT_NEAR(TessaroNativeAudio::Instance().GetCurrentVolume(), 1.0f, 1e-4f) << stop;
  }
  // Through the player's own tiles to the last stop: every press in step with its tile.
  ASSERT_TRUE(PlayUntil([&] { return board.board->currenTileTutorial > 8; }, 3000));
  EXPECT_EQ(gameOvers, 0);
  const auto& errors = meter.errors();
  ASSERT_GE(errors.size(), 8u);
  for (std::size_t i = 0; i < errors.size(); ++i) {
    EXPECT_LE(std::fabs(errors[i]), kLimitMs)
        << "press " << i << " is " << errors[i] << " ms of song off its tile";
  }
  const BoardSyncMeter::Summary summary = meter.Summarise();
  std::printf("tutorial sync over %d presses: median %.2f ms, max %.2f ms, %d anchors\n",
              summary.presses, summary.medianMs, summary.maxMs, summary.anchors);
}

}  // namespace
