// Cost of one drawn frame of play: the board played by the test player and drawn by the
// software renderer offscreen at a phone's full-screen size (1080 x 1920), hud and all, and in a
// 1920 x 1080 desktop window with the side panels.
// 144 frames a second leave 6.9 ms a frame; the aim is under 4 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "gameplay/BoardTestPlayer.hpp"
#include "gameplay/GameBoard.hpp"
#include "gameplay/GameRandom.hpp"
#include "gameplay/InGameUIController.hpp"
#include "gameplay/RunSidePanels.hpp"
#include "gameplay/TessaroGameplayData.hpp"
#include "host/core/Engine.hpp"
#include "host/core/Singleton.hpp"
#include "host/input/Input.hpp"
#include "host/render/Renderer.hpp"
#include "host/ui/UISystem.hpp"
#include "online/GlobalService.hpp"

namespace {

// Needs a count of at least 3 for the event indexes to be valid. With 3000 notes the last one
// appears at 1 + 0.3 * 2999 = 900.7 seconds.
std::vector<NoteData> Level(int count) {
  std::vector<NoteData> level(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    NoteData& n = level[static_cast<std::size_t>(i)];
    n.noteOrder = i;
    n.timeAppear = 1.0f + 0.3f * static_cast<float>(i);
    // Splits the level into equal thirds: notes 0 to 999 get 1, 1000 to 1999 get 2, and the rest
    // get 3.
    n.indexTrack = 1 + 3 * i / count;
    if (i % 7 == 3) {
      n.type = NoteDataType::Multi;
      n.duration = 0.6f;
    }
    // Overrides Multi where both conditions hold, first at note 38, which keeps its 0.6 duration.
    if (i % 11 == 5) n.type = NoteDataType::Dual_Single;
  }
  level.front().noteEvent = 1;
  // The inner events sit in pairs on the last note of one third and the first of the next: 999 and
  // 1000, then 1999 and 2000.
  level[static_cast<std::size_t>(count / 3 - 1)].noteEvent = 2;
  level[static_cast<std::size_t>(count / 3)].noteEvent = 3;
  level[static_cast<std::size_t>(2 * count / 3 - 1)].noteEvent = 4;
  level[static_cast<std::size_t>(2 * count / 3)].noteEvent = 5;
  level.back().noteEvent = 6;
  return level;
}

// Arguments: width, height. `panels`: the window is wide and the side panels must be up.
void DrawnPlayFrame(benchmark::State& state, bool panels) {
  host::ResetProcessState();
  host::Engine& engine = host::Engine::Create({});
  host::Renderer& renderer = host::Renderer::Instance();
  const std::string error =
      renderer.OpenOffscreen(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  renderer.Install(engine);
  host::Input::Install(engine);
  host::UISystem::Install(engine);
  GameRandom::Seed(11);
  auto song = std::make_shared<ConfigSongDataItem>();
  song->str_SongClip = "0,300,600";
  song->str_SongSpeed = "1,1.1,1.2";
  song->beginDistanceBySecond = 1600.0f;
  GlobalService::Instance()->SetCurrentSongPlay(song);
  TessaroGameplayData::Instance().SetNotesData(Level(3000));
  GameBoard board = GameBoard::Build(nullptr);
  board.StartRun();
  board.root->AddComponent<BoardTestPlayer>()->pressStart = true;
  for (int i = 0; i < 240; ++i) engine.Frame();  // into the run, caches warm
  if (panels) {
    auto* side = board.root->GetComponentInChildren<RunSidePanels>(true);
    if (side == nullptr || !side->Shown()) {
      state.SkipWithError("the side panels are not shown");
      host::ResetProcessState();
      return;
    }
  }
  std::vector<double> ms;
  ms.reserve(static_cast<std::size_t>(state.max_iterations));
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    engine.Frame();
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  if (!ms.empty()) {
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  }
  state.counters["tiles_on_board"] = static_cast<double>(board.board->GetCountNoteActive());
  state.counters["presses"] = static_cast<double>(TessaroGameplayData::Instance().inGamePointPress);
  host::ResetProcessState();
}
void BM_DrawnPlayFrame(benchmark::State& state) {
  DrawnPlayFrame(state, false);
}
BENCHMARK(BM_DrawnPlayFrame)
    ->Args({1080, 1920})
    ->Args({540, 960})
    ->Iterations(1500)
    ->Unit(benchmark::kMillisecond);

// A desktop window, the board in the middle and the song and run panels beside it.
void BM_DrawnPlayFrameWithSidePanels(benchmark::State& state) {
  DrawnPlayFrame(state, true);
}
BENCHMARK(BM_DrawnPlayFrameWithSidePanels)
    ->Args({1920, 1080})
    ->Iterations(1500)
    ->Unit(benchmark::kMillisecond);

}  // namespace
