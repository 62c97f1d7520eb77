// A frame in which a setting changes and the store is saved, as a settings screen's toggle does:
// with the store written in the frame (argument 0, how every save went before the writer) or
// handed to its writer thread (1, as the game runs). The settings file is on the real disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host/core/Engine.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Settings.hpp"
#include "host/core/Singleton.hpp"

namespace {

namespace fs = std::filesystem;

struct SettingToggle : host::Component {
  int value = 0;
  void Update() override {
    host::Settings::SetInt("BENCH_TOGGLE", ++value);
    host::Settings::Save();
  }
};

void BM_FrameWithSettingsChange(benchmark::State& state) {
  // Beside the benchmark in the build folder, not in /tmp: on a memory file system every write
  // would be free.
  std::error_code ec;
  const fs::path folder = fs::read_symlink("/proc/self/exe", ec).parent_path() /
                          ("bench-settings-" + std::to_string(getpid()));
  fs::create_directories(folder / "config", ec);
  host::ResetProcessState();
  host::PlatformOverrides overrides;
  overrides.dataDir = folder;
  overrides.configDir = folder / "config";
  host::Platform::SetOverrides(overrides);
  const bool behind = state.range(0) != 0;
  if (behind) host::Settings::StartWriteBehind();
  host::Engine& engine = host::Engine::Create({});
  engine.world().CreateObject("toggle")->AddComponent<SettingToggle>();
  for (auto _ : state) engine.Frame();
  host::Settings::Flush();
  state.SetLabel(behind ? "written behind the frame" : "written in the frame");
  host::ResetProcessState();
  host::Platform::ClearOverrides();
  fs::remove_all(folder, ec);
}
BENCHMARK(BM_FrameWithSettingsChange)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
