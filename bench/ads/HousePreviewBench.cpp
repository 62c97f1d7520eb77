// How long making one reward preview takes (choosing a locked song of the content pack,
// decoding its audio and keeping 15 s), and how long one analytics event costs.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "ads/SongPreviewSource.hpp"
#include "analytics/AnalyticsHelper.hpp"
#include "host/analytics/AnalyticsService.hpp"
#include "host/core/AtomicFile.hpp"
#include "host/core/Engine.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Singleton.hpp"
#include "player/PlayerDataService.hpp"
#include "startup/ConfigManager.hpp"

namespace {

// Runs each benchmark against a throwaway data folder under the system's temporary directory, with
// process state reset before and after. Fresh builds the engine on that folder; the preview
// benchmark then also loads the song catalogue and player data that its source draws on. Setup and
// cleanup stay outside the timed loops.
std::filesystem::path Pack() {
  return std::filesystem::path(TILES_SOURCE_DIR) / "content" / "pack";
}

void Fresh(const std::filesystem::path& data) {
  host::ResetProcessState();
  // The data folder override is set after the reset and before the engine is created, so the
  // engine starts with the temporary folder already in place.
  host::PlatformOverrides overrides;
  overrides.dataDir = data;
  host::Platform::SetOverrides(overrides);
  host::Engine::Create(host::EngineOptions{});
}

void BM_HousePreviewFromThePack(benchmark::State& state) {
  const auto data = std::filesystem::temp_directory_path() / "tiles-bench-preview";
  std::filesystem::create_directories(data);
  Fresh(data);
  auto table = std::make_shared<ConfigSongData>();
  std::string error;
  const auto text = host::ReadWholeFile(Pack() / "songs.tsv");
  if (!text || !table->AppendConfigFromData(*text, &error)) {
    state.SkipWithError("no catalogue");
    return;
  }
  ConfigManager::Instance().configSongData = table;
  PlayerDataService::Instance().Init();
  // One source serves all the iterations, so its construction is not timed and whatever it keeps
  // between calls carries over.
  SongPreviewSource source(1);
  source.contentFolder = Pack();
  for (auto _ : state) {
    auto preview = source.Next();
    if (!preview || !preview->clip) state.SkipWithError("no preview");
    benchmark::DoNotOptimize(preview);
  }
  host::ResetProcessState();
  std::filesystem::remove_all(data);
}
// The count is fixed at five instead of letting the library choose one, which bounds the run time.
BENCHMARK(BM_HousePreviewFromThePack)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AnalyticsEventToTheLocalFile(benchmark::State& state) {
  const auto data = std::filesystem::temp_directory_path() / "tiles-bench-analytics";
  std::filesystem::create_directories(data);
  Fresh(data);
  // Timed per event, including the Instance() lookup.
  for (auto _ : state) AnalyticsHelper::Instance()->LogSongStart("Minuet in G");
  host::ResetProcessState();
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_AnalyticsEventToTheLocalFile)->Unit(benchmark::kMicrosecond);

}  // namespace
