// Cost of one frame of the board while a long level is played by the test player.
#include <benchmark/benchmark.h>

#include "gameplay/BoardTestPlayer.hpp"
#include "gameplay/GameBoard.hpp"
#include "gameplay/GameRandom.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/Engine.hpp"
#include "host/core/Singleton.hpp"
#include "host/input/Input.hpp"
#include "host/physics/Screen.hpp"
#include "online/GlobalService.hpp"

namespace {

std::vector<NoteData> LongLevel(int count) {
  std::vector<NoteData> level(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    NoteData& n = level[static_cast<std::size_t>(i)];
    n.noteOrder = i;
    n.timeAppear = 1.0f + 0.42f * static_cast<float>(i);
    // Integer division, multiplied first, gives 1, 2 or 3: of 2000 notes, note 666 is still on 1
    // and note 667 is on 2.
    n.indexTrack = 1 + 3 * i / count;
    if (i % 7 == 3) {
      n.type = NoteDataType::Multi;
      n.duration = 0.8f;
      n.timeAppear += 0.0f;
    }
    // Comes after the Multi case and wins: note 38 meets both, so it ends as Dual_Single but keeps
    // the 0.8 duration.
    if (i % 11 == 5) n.type = NoteDataType::Dual_Single;
  }
  level.front().noteEvent = 1;
  level[static_cast<std::size_t>(count / 3 - 1)].noteEvent = 2;
  level[static_cast<std::size_t>(count / 3)].noteEvent = 3;
  level[static_cast<std::size_t>(2 * count / 3 - 1)].noteEvent = 4;
  level[static_cast<std::size_t>(2 * count / 3)].noteEvent = 5;
  level.back().noteEvent = 6;
  return level;
}

void BM_BoardFrame(benchmark::State& state) {
  host::ResetProcessState();
  host::Engine& engine = host::Engine::Create({});
  host::Screen::SetSize(540, 960);
  host::Input::Install(engine);
  // A fixed seed keeps the random choices drawn from it the same from run to run.
  GameRandom::Seed(7);
  auto song = std::make_shared<ConfigSongDataItem>();
  song->str_SongClip = "0,300,600";
  song->str_SongSpeed = "1,1.1,1.2";
  song->beginDistanceBySecond = 1143.0f;
  GlobalService::Instance()->SetCurrentSongPlay(song);
  TessaroGameplayData::Instance().SetNotesData(LongLevel(2000));
  GameBoard board = GameBoard::Build(nullptr);
  board.StartRun();
  board.root->AddComponent<BoardTestPlayer>()->pressStart = true;
  for (int i = 0; i < 120; ++i) engine.Frame();  // into the run
  for (auto _ : state) engine.Frame();
  state.counters["tiles_on_board"] = static_cast<double>(board.board->GetCountNoteActive());
  // Includes presses made in the 120 untimed frames.
  state.counters["presses"] = static_cast<double>(TessaroGameplayData::Instance().inGamePointPress);
  host::ResetProcessState();
}
// A fixed count makes the press totals of two runs comparable.
BENCHMARK(BM_BoardFrame)->Iterations(3000);

}  // namespace
