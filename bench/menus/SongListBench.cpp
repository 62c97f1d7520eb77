// The song list over 500 songs at 540 x 960 in software: one frame while scrolling, and the
// opening of the screen (built, filled and drawn once).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/core/Engine.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Singleton.hpp"
#include "host/input/Input.hpp"
#include "host/physics/Screen.hpp"
#include "host/render/Renderer.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/ScrollView.hpp"
#include "host/ui/UISystem.hpp"
#include "menus/NavigationScenes.hpp"
#include "menus/SceneManager.hpp"
#include "menus/screens/MenuScreens.hpp"
#include "menus/screens/SongListSceneController.hpp"
#include "player/PlayerDataService.hpp"
#include "startup/ConfigManager.hpp"

namespace {

// One header line, then one tab-separated line per song with ids from 1. The column order has to
// match what AppendConfigFromData expects.
std::string Catalogue(int songs) {
  std::string text = "header\n";
  for (int i = 1; i <= songs; ++i) {
    const std::string n = std::to_string(i);
    // Every fifth song locked with a price, every seventh new: all row states appear.
    const int level = i % 5 == 0 ? 20 : 1;
    // Tests the same condition as the level, so a price of 40 always goes with level 20. Song 35
    // is both priced and marked NEW.
    const int price = i % 5 == 0 ? 40 : 0;
    text += n + "\tSong number " + n + "\tstore" + n + "\tComposer " + std::to_string(i % 37) +
            "\t" + std::to_string(level) + "\t" + std::to_string(price) +
            "\t0\t1\t1\tsongs/a.mid\tsongs/a.mp3\t1\t0.3\t0,10\t1,1.1\t1000\t0\t" +
            (i % 7 == 0 ? "NEW" : "NORMAL") + "\t1\n";
  }
  return text;
}

// Sets up a complete menu process for one benchmark and tears it down again. The state is global,
// so only one fixture may be alive at a time, and the engine pointer is good only until the reset
// in the destructor.
struct MenuFixture {
  MenuFixture() {
    host::ResetProcessState();
    host::PlatformOverrides overrides;
    overrides.dataDir = std::filesystem::temp_directory_path() / "tiles-bench-menus";
    std::filesystem::create_directories(overrides.dataDir);
    // Set before the engine and the player data start, so that they run with the temporary data
    // folder in place.
    host::Platform::SetOverrides(overrides);
    engine = &host::Engine::Create();
    host::Screen::SetSize(540, 960);
    host::Renderer::Instance().OpenOffscreen(540, 960);
    host::Renderer::Instance().Install(*engine);
    host::Input::Install(*engine);
    host::UISystem::Install(*engine);
    host::SceneStack::Install(*engine);
    auto table = std::make_shared<ConfigSongData>();
    table->AppendConfigFromData(Catalogue(500));
    ConfigManager::Instance().configSongData = table;
    RegisterNavigationScenes();
    RegisterMenuScreens();
    SceneManager::Instance()->Initialize();
    PlayerDataService::Instance().Init();
    PlayerDataModel& p = *PlayerDataService::Instance().GetPlayerData();
    // Gives 167 songs a saved record (1, 4, 7 up to 499), with the second value alternating
    // between 1 and 0, so rows with and without a record are mixed.
    for (int i = 1; i <= 500; i += 3) p.song_data[i] = PlayerSongModel(i, i % 2, 3, 100);
  }
  ~MenuFixture() {
    // The reset runs while the overrides still stand; they are cleared only afterwards.
    host::ResetProcessState();
    host::Platform::ClearOverrides();
  }
  host::Engine* engine = nullptr;
};

void BM_SongListScrollFrame(benchmark::State& state) {
  MenuFixture f;
  SceneManager::Instance()->LoadMenuFirst();
  SceneManager::Instance()->OpenScene(Scenes::SongList);
  // Untimed frames, which keep the cost of opening the screen out of the scroll figures.
  for (int i = 0; i < 5; ++i) f.engine->Frame();
  auto* list = dynamic_cast<SongListSceneController*>(host::SceneStack::Instance().Top());
  host::ScrollView* scroll = list->CurrentView()->scroll;
  // A steady fling: about two rows a frame, back to the top at the end.
  const float end = scroll->maxOffset();
  float offset = 0.0f;
  for (auto _ : state) {
    // The argument is the distance scrolled per frame. With 0 the offset never moves, which gives
    // the cost of a list at rest to compare the others with.
    offset += static_cast<float>(state.range(0));
    if (offset > end) offset = 0.0f;
    // Set before the frame runs, so the timed frame has the new position to work with.
    scroll->SetScrollOffset(offset);
    f.engine->Frame();
  }
  state.counters["rows"] = static_cast<double>(list->CurrentView()->datasong.size());
}
BENCHMARK(BM_SongListScrollFrame)
    ->Arg(0)
    ->Arg(40)
    ->Arg(118)
    ->Arg(230)
    ->Unit(benchmark::kMillisecond);

// Each round builds a new fixture, so no opening profits from state left by the one before. Only
// OpenScene and the frame after it are timed.
void BM_SongListOpen(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      MenuFixture f;
      SceneManager::Instance()->LoadMenuFirst();
      f.engine->Frame();
      state.ResumeTiming();
      // Built, filled with 500 songs and drawn: the first frame the player sees.
      SceneManager::Instance()->OpenScene(Scenes::SongList);
      f.engine->Frame();
      // Paused before the inner block closes, which keeps the fixture's destructor out of the
      // measurement. The timer has to run again before the loop goes round, hence the resume after
      // the block.
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SongListOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
