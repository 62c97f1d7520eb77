// The board's presses drive the song: start after the lead-in, anchor on the first press, speed
// on every press, silence at game over. The song player is a recording test double.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/LLAudioPlayer.hpp"
#include "audio/TessaroNativeAudio.hpp"
#include "audio/TessaroSoundControl.hpp"
#include "gameplay/BoardTestPlayer.hpp"
#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/GameRandom.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/input/Input.hpp"
#include "host/physics/Screen.hpp"
#include "online/GlobalService.hpp"
#include "startup/ConfigManager.hpp"
#include "tests/audio/FakeAudioPlayer.hpp"
#include "tests/gameplay/BoardFixture.hpp"

namespace {

class BoardSoundTest : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host::Screen::SetSize(540, 960);
    host::Input::Install(engine());
    GameRandom::Seed(99);
    auto song = testing_support::MakeTestSong();
    song->addExtraDistance = 480.0f;  // one second of lead-in
    GlobalService::Instance()->SetCurrentSongPlay(song);
    LLAudioPlayer::Instance()->SetCurrentPlayer(&fake);
    ASSERT_TRUE(TessaroNativeAudio::Instance().LoadMusicPlayer("song.mp3"));
    auto* sound = world().CreateObject("sound")->AddComponent<TessaroSoundControl>();
    board = GameBoard::Build(sound);
    TessaroGameplayData::Instance().SetNotesData(testing_support::MakeLevel(30));
    board.StartRun();
  }
  void TearDown() override {
    host::Screen::Reset();
    HostTest::TearDown();
  }
  int CountOf(const std::string& prefix) const {
    const auto commands = fake.Commands();
    return static_cast<int>(
        std::count_if(commands.begin(), commands.end(),
                      [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
  }
  FakeAudioPlayer fake;
  GameBoard board;
};

TEST_F(BoardSoundTest, PressesDriveTheSong) {
  auto* player = world().CreateObject("player")->AddComponent<BoardTestPlayer>();
  Frames(3);
  ASSERT_EQ(board.stream->currentState, GameState::Playing);
  fake.calls.clear();
  // The song starts when the board brings it in step: the first tile's note (plus the play
  // delay) at the perfect line, so it waits for the board, not for the catalogue's lead-in.
  BoardClock clock;
  ASSERT_TRUE(board.board->ReadBoardClock(clock));
  EXPECT_EQ(clock.tileIndex, 0);
  EXPECT_LT(clock.gameTime, -1.0f);
  const float delay = ConfigManager::Instance().GameConfigs().AUDIO_DELAY_PLAY;
  int frames = 0;
  while (CountOf("PlayAtPosition") == 0 && frames < 600) {
    Frames(1);
    ++frames;
  }
  ASSERT_EQ(CountOf("PlayAtPosition"), 1);
  // It is placed for the board as it stood before this frame's move.
  ASSERT_TRUE(board.board->ReadBoardClock(clock));
  const float before = clock.gameTime + delay - 1.0f / 60.0f;
  EXPECT_GE(before, -1e-4f);
  EXPECT_LT(before, 1.0f / 60.0f);
  const auto issued = fake.Commands();
  const std::string start = *std::find_if(issued.begin(), issued.end(), [](const std::string& c) {
    return c.rfind("PlayAtPosition(", 0) == 0;
  });
  ASSERT_EQ(start.rfind("PlayAtPosition(", 0), 0u);
  EXPECT_NEAR(std::stoi(start.substr(15)), before * 1000.0f, 1.01f) << start;
  EXPECT_EQ(start.substr(start.find(',')), ",1,1)");
  EXPECT_GT(frames, 120) << "the song does not start before the board needs it";
  fake.calls.clear();

  // The first good press anchors the song to its tile; later presses only keep it going.
  ASSERT_TRUE([&] {
    for (int i = 0; i < 600 && player->presses < 3; ++i) Frames(1);
    return player->presses >= 3;
  }());
  Frames(2);
  EXPECT_EQ(CountOf("PlayAtPosition"), 1);
  const auto commands = fake.Commands();
  const auto at = std::find_if(commands.begin(), commands.end(), [](const std::string& c) {
    return c.rfind("PlayAtPosition", 0) == 0;
  });
  ASSERT_NE(at, commands.end());
  // Tile 0 is at 1 s of game time; with the 0.1 s play delay the song goes to 1100 ms.
  EXPECT_EQ(*at, "PlayAtPosition(1100,1,1)");
  EXPECT_GE(CountOf("PlayWithVolumeAndSpeed(1,1)"), 3);
  EXPECT_FALSE(board.board->sound.shouldRepositionAudio);

  // A game over silences the song without stopping it.
  fake.calls.clear();
  board.board->GameOverByPressWrong(TouchCover(1));
  Frames(1);
  const auto after = fake.Commands();
  EXPECT_NE(std::find(after.begin(), after.end(), "SetPlayPause(true)"), after.end());
  EXPECT_NE(std::find(after.begin(), after.end(), "SetMusicVolume(0)"), after.end());
}

}  // namespace

namespace {

// The line the player sees is where presses are rated: the perfect picture's parts sit on the
// perfect root, whatever the picture's own offset, on every screen shape.
TEST(PerfectLine, IsDrawnWhereRated) {
  for (const auto& size : {std::pair{540, 960}, std::pair{600, 800}, std::pair{390, 844}}) {
    host::ResetProcessState();
    host::Engine::Create(host::EngineOptions{});
    host::Screen::SetSize(size.first, size.second);
    GlobalService::Instance()->SetCurrentSongPlay(testing_support::MakeTestSong());
    GameBoard board = GameBoard::Build(nullptr);
    TessaroGameplayData::Instance().SetNotesData(testing_support::MakeLevel(9));
    board.StartRun();
    ASSERT_NE(board.board->perfectImage, nullptr);
    ASSERT_FALSE(board.board->perfectImage->children().empty());
    const float rated = board.board->perfectRoot->position().y;
    for (host::GameObject* part : board.board->perfectImage->children()) {
      EXPECT_NEAR(part->position().y, rated, 1e-4f) << size.first << "x" << size.second;
    }
    EXPECT_NE(board.board->perfectImage->position().y, rated) << "the picture keeps its offset";
    host::Screen::Reset();
    host::ResetProcessState();
  }
}

}  // namespace
