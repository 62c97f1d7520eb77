// Board fixture.
#include "tests/gameplay/BoardFixture.hpp"

#include <algorithm>

#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/GameRandom.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/input/Input.hpp"
#include "host/physics/Screen.hpp"
#include "online/GlobalService.hpp"
#include "player/GameConsts.hpp"

namespace testing_support {

// Builds the song, the level and the board that the gameplay tests run on. SetUp makes the song
// current before it builds the board, and a test then hands a level from MakeLevel to StartRun,
// which stores the notes before the board starts. Game overs are counted through a callback on the
// stream.
std::shared_ptr<ConfigSongDataItem> MakeTestSong(float beginDistanceBySecond) {
  auto song = std::make_shared<ConfigSongDataItem>();
  song->id = 7;
  song->songName = "Test Song";
  song->gameSpeedBegin = 1.0f;
  song->gameSpeedIncrease = 0.3f;
  song->str_SongClip = "0,10,20";
  song->str_SongSpeed = "1,1.2,1.4";
  song->beginDistanceBySecond = beginDistanceBySecond;
  song->addExtraDistance = 0.0f;
  return song;
}

std::vector<NoteData> MakeLevel(int count, float first, float gap, std::vector<int> longTiles,
                                float longDuration, std::vector<int> pairs) {
  std::vector<NoteData> level(static_cast<std::size_t>(count));
  // Needs a count of at least 3, as a smaller one makes the segment size 0 and the division below
  // fails.
  const int per = count / 3;
  for (int i = 0; i < count; ++i) {
    NoteData& n = level[static_cast<std::size_t>(i)];
    n.noteOrder = i;
    n.timeAppear = first + gap * static_cast<float>(i);
    // The cap puts left-over tiles in the last segment: with 10 tiles, per is 3 and tile 9 gives
    // 3, capped to 2, so track 3.
    n.indexTrack = std::min(i / per, 2) + 1;
    n.noteEvent = -1;
    if (std::count(longTiles.begin(), longTiles.end(), i) != 0) {
      n.type = NoteDataType::Multi;
      n.duration = longDuration;
    }
    // Comes second, so a tile in both lists ends up paired.
    if (std::count(pairs.begin(), pairs.end(), i) != 0) n.type = NoteDataType::Dual_Single;
  }
  // With 9 tiles the markers 1 to 6 land on tiles 0, 2, 3, 5, 6 and 8.
  level.front().noteEvent = 1;
  level[static_cast<std::size_t>(per - 1)].noteEvent = 2;
  level[static_cast<std::size_t>(per)].noteEvent = 3;
  level[static_cast<std::size_t>(2 * per - 1)].noteEvent = 4;
  level[static_cast<std::size_t>(2 * per)].noteEvent = 5;
  level.back().noteEvent = 6;
  level.back().isLastNote = true;
  return level;
}

void BoardTest::SetUp() {
  HostTest::SetUp();
  host::Screen::SetSize(540, 960);
  host::Input::Install(engine());
  GameRandom::Seed(1234);
  GameConsts::isPlayAuto = false;
  song = MakeTestSong();
  GlobalService::Instance()->SetCurrentSongPlay(song);
  board = GameBoard::Build(nullptr);
  board.stream->OnGameOver.push_back([this] { ++gameOvers; });
}

void BoardTest::TearDown() {
  // The flag is static and would carry over into later tests.
  GameConsts::isPlayAuto = false;
  host::Screen::Reset();
  HostTest::TearDown();
}

void BoardTest::StartRun(std::vector<NoteData> level) {
  TessaroGameplayData::Instance().SetNotesData(std::move(level));
  board.StartRun();
  Frames(1);
}

}  // namespace testing_support
