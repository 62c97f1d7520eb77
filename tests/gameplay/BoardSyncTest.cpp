// The song keeps step with the board through loops, a lost run and its replay, a pause of the
// window and a stalled frame, measured with the real song player's own position at every press.
// Once on the stepped output (virtual clock, exact) and once on the silent real-time output with
// the real clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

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
#include "host/core/Singleton.hpp"
#include "host/input/Input.hpp"
#include "host/physics/Screen.hpp"
#include "online/GlobalService.hpp"
#include "tests/gameplay/BoardFixture.hpp"
#include "tests/native/TestSignals.hpp"
#include "tests/support/AllocationCounter.hpp"

namespace {

enum class Output { Stepped, RealTime };

constexpr double kLimitMs = 30.0;
constexpr int kTiles = 24;  // a short level: three segments of eight tiles, 0.25 s apart

// Sleeps once, inside a frame, when asked: a frame that stalls for real.
class Staller : public host::Component {
 public:
  double seconds = 0.0;
  void Update() override {
    if (seconds <= 0.0) return;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    seconds = 0.0;
  }
};

class BoardSyncTest : public testing_support::HostTest,
                      public ::testing::WithParamInterface<Output> {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    if (GetParam() == Output::RealTime) {
      host::ResetProcessState();
      host::EngineOptions options;
      options.clockMode = host::Clock::Mode::Real;
      host::Engine::Create(options);
    }
    host::Screen::SetSize(540, 960);
    host::Input::Install(engine());
    GameRandom::Seed(5);

    song = testing_support::MakeTestSong(960.0f);
    song->str_SongClip = "0,2.5,4.5";  // the level's segments start at tiles 8 and 16
    song->addExtraDistance = 960.0f;
    GlobalService::Instance()->SetCurrentSongPlay(song);
    TessaroGameplayData::Instance().SetNotesData(testing_support::MakeLevel(kTiles, 0.5f, 0.25f));

    NativeAudioPlayer::SetLibraryOverride(LOWLATENCYPLAYER_PATH);
    NativeAudioPlayer* native = NativeAudioPlayer::Instance();
    ASSERT_TRUE(GetParam() == Output::Stepped ? native->UseSteppedOutputDrivenBy(engine())
                                              : native->UseSilentOutput());
    const auto wav = dataDir / "song.wav";
    test_signals::WriteTone(wav, 48000, 12.0, 440.0);
    ASSERT_TRUE(TessaroNativeAudio::Instance().LoadMusicPlayer(wav.string()));

    auto* sound = world().CreateObject("sound")->AddComponent<TessaroSoundControl>();
    board = GameBoard::Build(sound);
    meter.Attach(*board.board);
    board.stream->OnGameOver.push_back([this] { ++gameOvers; });
    staller = world().CreateObject("staller")->AddComponent<Staller>();
    board.StartRun();
    NewPlayer();
  }
  void TearDown() override {
    NativeAudioPlayer::SetLibraryOverride("");
    host::Screen::Reset();
    HostTest::TearDown();
  }

  void NewPlayer() {
    if (playerObj != nullptr) world().Destroy(playerObj);
    playerObj = world().CreateObject("player");
    player = playerObj->AddComponent<BoardTestPlayer>();
  }
  // One frame; on the real clock, paced like the game's own loop.
  void Step() {
    Frames(1);
    if (GetParam() == Output::RealTime) {
      next_ += std::chrono::microseconds(16667);
      const auto now = std::chrono::steady_clock::now();
      if (next_ < now - std::chrono::milliseconds(100)) next_ = now;
      std::this_thread::sleep_until(next_);
    }
  }
  // Frames until the predicate holds; false after `seconds` of clock time.
  template <class Pred>
  bool PlayUntil(Pred pred, double seconds) {
    const double end = clock().unscaledTime() + seconds;
    while (!pred()) {
      if (clock().unscaledTime() > end) return false;
      Step();
    }
    return true;
  }
  void PlayFor(double seconds) {
    const double end = clock().unscaledTime() + seconds;
    PlayUntil([&] { return clock().unscaledTime() >= end; }, seconds + 1.0);
  }
  void Stall() {
    if (GetParam() == Output::RealTime) {
      staller->seconds = 1.0;
      Step();
    } else {
      clock().SetVirtualStep(1.0);
      Step();
      clock().SetVirtualStep(1.0 / 60.0);
    }
  }
  // Every press so far within the limit, with the worst one named.
  void ExpectInStep(const char* when) {
    const auto& errors = meter.errors();
    for (std::size_t i = checked_; i < errors.size(); ++i) {
      EXPECT_LE(std::fabs(errors[i]), kLimitMs) << when << ": press " << i << " of the run is "
                                                << errors[i] << " ms of song off its tile";
    }
    checked_ = errors.size();
  }
  int Presses() const { return TessaroGameplayData::Instance().inGamePointPress; }
  int Loops() const { return TessaroGameplayData::Instance().inGameTrack / 3; }

  std::shared_ptr<ConfigSongDataItem> song;
  GameBoard board;
  BoardSyncMeter meter;
  Staller* staller = nullptr;
  host::GameObject* playerObj = nullptr;
  BoardTestPlayer* player = nullptr;
  int gameOvers = 0;
  std::size_t checked_ = 0;
  std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now();
};

TEST_P(BoardSyncTest, SongKeepsStepThroughLoopsPausesStallsAndReplays) {
  // The first loop, and a pause of the window in the middle of the second.
  ASSERT_TRUE(PlayUntil([&] { return Presses() >= kTiles + kTiles / 2; }, 60.0));
  ExpectInStep("first loop");
  engine().SetApplicationFocused(false);
  EXPECT_EQ(board.stream->currentState, GameState::Paused);
  const double songAtPause = LLAudioPlayer::Instance()->GetCurrentPlayedPositionMs();
  PlayFor(5.0);
  EXPECT_NEAR(LLAudioPlayer::Instance()->GetCurrentPlayedPositionMs(), songAtPause, 30.0)
      << "the song waits with the board";
  engine().SetApplicationFocused(true);
  ASSERT_TRUE(PlayUntil([&] { return Presses() >= 2 * kTiles + 4; }, 60.0));
  ExpectInStep("second loop, after a pause");

  // A stalled frame in the third loop.
  Stall();
  ASSERT_TRUE(PlayUntil([&] { return Loops() >= 3; }, 60.0));
  ExpectInStep("third loop, after a stall");
  EXPECT_EQ(gameOvers, 0);

  // A lost run, then a replay on the same board.
  player->missAtPress = player->presses + 2;
  ASSERT_TRUE(PlayUntil([&] { return gameOvers == 1; }, 30.0));
  EXPECT_EQ(board.board->lastGameOver, InGameUIController::GameOverCause::Missed);
  PlayFor(1.0);  // the song runs on, muted, far from where the next run needs it
  board.StartRun();
  NewPlayer();
  ASSERT_TRUE(PlayUntil([&] { return Presses() >= kTiles + 4; }, 60.0));
  ExpectInStep("replay");

  const BoardSyncMeter::Summary summary = meter.Summarise();
  EXPECT_GE(summary.presses, 4 * kTiles);
  // Anchors: every loop's first press in both runs, and after the pause and the stall.
  EXPECT_GE(summary.anchors, 7);
  EXPECT_LE(summary.maxMs, kLimitMs);
  std::printf(
      "sync over %d presses: median %.2f ms, max %.2f ms, %d anchors, largest move %.2f ms\n",
      summary.presses, summary.medianMs, summary.maxMs, summary.anchors, summary.maxAnchorJumpMs);
}

TEST_P(BoardSyncTest, SteadyPlayWithTheRealSongPlayerAllocatesNothing) {
  using testing_support::AllocationCounter;
  if (GetParam() == Output::RealTime) GTEST_SKIP() << "the stepped run shows it frame for frame";
  // The first loop and its pause fill the pools and caches; the second is steady play.
  ASSERT_TRUE(PlayUntil([&] { return Presses() >= kTiles + 2; }, 60.0));
  const int pressesBefore = Presses();
  log.RecordFrom(host::LogLevel::Info);  // as in the game, where nobody reads the debug traces
  AllocationCounter::Start(true);
  const bool reached = PlayUntil([&] { return Presses() >= pressesBefore + kTiles / 2; }, 30.0);
  AllocationCounter::Stop();
  ASSERT_TRUE(reached);
  EXPECT_EQ(gameOvers, 0);
  EXPECT_EQ(AllocationCounter::Allocations(), 0) << "presses reach the song player every time";
  EXPECT_EQ(AllocationCounter::Frees(), 0);
}

INSTANTIATE_TEST_SUITE_P(Outputs, BoardSyncTest,
                         ::testing::Values(Output::Stepped, Output::RealTime),
                         [](const ::testing::TestParamInfo<Output>& param) {
                           return param.param == Output::Stepped ? std::string("Stepped")
                                                                 : std::string("RealTime");
                         });

}  // namespace
