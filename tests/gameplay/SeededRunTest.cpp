// A seeded headless run repeats exactly: the same seed gives the same level, the same columns,
// the same auto-play ratings, the same result and the same picture, each from a fresh process
// state; another seed gives another run.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gameplay/ChordiaGamePlay.hpp"
#include "gameplay/Counter.hpp"
#include "gameplay/GameBoard.hpp"
#include "gameplay/GameRandom.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/input/Input.hpp"
#include "host/physics/Screen.hpp"
#include "host/render/Renderer.hpp"
#include "online/GlobalService.hpp"
#include "player/GameConsts.hpp"
#include "song/MidiNoteGenerator.hpp"
#include "song/MidiWriter.hpp"
#include "startup/ConfigManager.hpp"
#include "tests/gameplay/BoardFixture.hpp"
#include "tests/support/HostTest.hpp"

namespace {

struct Outcome {
  int score = 0;
  int perfect = 0, good = 0, bad = 0;
  int presses = 0;
  std::vector<int> levelColumns;  // the level generator's columns
  std::vector<int> boardColumns;  // the board's columns of the tiles in play
  int startColumn = -1;
  std::vector<std::uint8_t> pixels;  // RGBA of the screenshot
  int width = 0, height = 0;
};

// A song file with short and long notes in the Advanced band; one tick is a millisecond.
std::vector<std::uint8_t> SongFile() {
  MidiWriter writer(1000);
  const int conductor = writer.AddTrack();
  writer.Tempo(conductor, 0, 1000000);
  const int track = writer.AddTrack();
  for (int i = 0; i < 45; ++i) {
    const bool longNote = i % 9 == 4;
    writer.Note(track, 1000 + static_cast<std::uint64_t>(i) * 500, 96 + (i * 5) % 7,
                longNote ? 400 : 50);
  }
  return writer.Bytes();
}

class SeededRunTest : public testing_support::HostTest {
 protected:
  void TearDown() override {
    host::Screen::Reset();
    HostTest::TearDown();
  }

  Outcome Play(std::uint64_t seed) {
    Restart();  // a fresh process state, as a new `tiles` process has
    Outcome out;
    EXPECT_EQ(host::Renderer::Instance().OpenOffscreen(270, 480), "");
    host::Renderer::Instance().Install(engine());
    host::Input::Install(engine());
    GameRandom::Seed(seed);

    auto song = testing_support::MakeTestSong(900.0f);
    GlobalService::Instance()->SetCurrentSongPlay(song);
    MidiNoteGenerator generator(
        NoteGeneratorContext::From(*song, ConfigManager::Instance().GameConfigs()));
    std::vector<NoteData> level;
    generator.GenerateNotes(SongFile(), Difficulty::Advanced, {},
                            [&](std::vector<NoteData> notes) { level = std::move(notes); }, {});
    EXPECT_GT(level.size(), 30u);
    for (const NoteData& n : level) out.levelColumns.push_back(n.stringIndex);
    TessaroGameplayData::Instance().SetNotesData(std::move(level));

    board = GameBoard::Build(nullptr);
    board.board->gameStarted = true;
    board.stream->GMSetAutoPlay(true);  // every tile pressed with a random rating
    board.StartRun();
    out.startColumn = static_cast<int>(board.board->startObj->gameObject().localPosition.x) /
                      InGameUIController::tileWidth;
    board.stream->OnStartGame();
    Frames(1200);

    out.score = Counter::GetQuantity(Counter::KeyScore);
    out.perfect = Counter::pefect;
    out.good = Counter::good;
    out.bad = Counter::bad;
    out.presses = TessaroGameplayData::Instance().inGamePointPress;
    for (const NoteSimple* tile : board.board->listNoteActive)
      out.boardColumns.push_back(tile->indexColumn);

    const auto path = dataDir / ("run-" + std::to_string(seed) + ".png");
    EXPECT_EQ(host::Renderer::Instance().SaveScreenshotNow(path), "");
    if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
      SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(loaded);
      out.width = rgba->w;
      out.height = rgba->h;
      for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        out.pixels.insert(out.pixels.end(), row, row + rgba->w * 4);
      }
      SDL_FreeSurface(rgba);
    }
    return out;
  }

  GameBoard board;
};

TEST_F(SeededRunTest, TheSameSeedPlaysTheSameRunAndDrawsTheSamePicture) {
  const Outcome first = Play(20261224);
  const Outcome again = Play(20261224);
  ASSERT_GT(first.presses, 20) << "the run went on";
  EXPECT_GT(first.good + first.bad, 0) << "auto-play's ratings are random";
  EXPECT_EQ(first.score, again.score);
  EXPECT_EQ(first.perfect, again.perfect);
  EXPECT_EQ(first.good, again.good);
  EXPECT_EQ(first.bad, again.bad);
  EXPECT_EQ(first.presses, again.presses);
  EXPECT_EQ(first.startColumn, again.startColumn);
  EXPECT_EQ(first.levelColumns, again.levelColumns);
  EXPECT_EQ(first.boardColumns, again.boardColumns);
  ASSERT_EQ(first.width, 270);
  ASSERT_EQ(first.height, 480);
  ASSERT_EQ(first.pixels.size(), again.pixels.size());
  EXPECT_TRUE(first.pixels == again.pixels) << "the screenshots differ";
  // ...and they show the board, not an empty screen.
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i + 3 < first.pixels.size(); i += 4) {
    colours.insert(static_cast<std::uint32_t>(first.pixels[i]) << 16 |
                   static_cast<std::uint32_t>(first.pixels[i + 1]) << 8 | first.pixels[i + 2]);
  }
  EXPECT_GT(colours.size(), 20u);

  // The seed is what makes it repeat: another seed plays another run.
  const Outcome other = Play(7);
  EXPECT_TRUE(other.levelColumns != first.levelColumns ||
              other.boardColumns != first.boardColumns || other.good != first.good ||
              other.bad != first.bad);
}

TEST_F(SeededRunTest, AProcessResetPutsTheRunsStaticsBack) {
  Play(3);
  EXPECT_TRUE(GameConsts::isPlayAuto);
  EXPECT_GT(Counter::pefect + Counter::good + Counter::bad, 0);
  host::Screen::SetSize(768, 1024);
  board.board->ScaleGame();
  EXPECT_FLOAT_EQ(InGameUIController::scale, 0.75f);
  host::ResetProcessState();
  EXPECT_FALSE(GameConsts::isPlayAuto);
  EXPECT_EQ(Counter::pefect + Counter::good + Counter::bad, 0);
  EXPECT_FLOAT_EQ(InGameUIController::scale, 1.0f);
  EXPECT_EQ(Counter::GetHideScore(), 0);
  Restart();  // an engine again for the fixture's teardown
}

}  // namespace
