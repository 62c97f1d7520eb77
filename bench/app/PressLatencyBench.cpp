// The latency a player feels: the game's probe presses a key 300 times at random moments in its
// real window (on a virtual display), each press starting the real song player on its silent
// real-time output, and reports press to sound (the song's position starting to move, through
// the output's own clock, so the output buffer is in it) and press to the presentation of the
// frame that took the press.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/VirtualDisplay.hpp"

namespace {

namespace fs = std::filesystem;

void BM_PressLatency(benchmark::State& state) {
  const std::string& display = testing_support::VirtualDisplayName();
  if (display.empty()) {
    state.SkipWithError("no virtual display (Xvfb is needed)");
    return;
  }
  const fs::path data = fs::temp_directory_path() / "tiles-bench-latency";
  std::error_code ec;
  fs::remove_all(data, ec);
  const std::string command = "env -u SDL_VIDEODRIVER DISPLAY=" + display +
                              " SDL_AUDIODRIVER=dummy timeout 120 '" + std::string(TILES_EXE) +
                              "' --latency-probe " + std::to_string(state.range(0)) +
                              " --seed 11 --data-dir '" + data.string() + "' 2>/dev/null";
  std::string out;
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) break;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    if (pclose(pipe) != 0) out.clear();
  }
  fs::remove_all(data, ec);
  const auto report = nlohmann::json::parse(out, nullptr, false);
  if (report.is_discarded() || report.contains("failure") || !report.contains("presses")) {
    state.SkipWithError(("the probe did not finish: " + out).c_str());
    return;
  }
  const double frame = report["frame_ms"];
  const auto& sound = report["press_to_sound_ms"];
  const auto& present = report["press_to_present_ms"];
  state.counters["presses"] = report["presses"].get<double>();
  state.counters["frame_ms"] = frame;
  state.counters["sound_p50_ms"] = sound["p50"].get<double>();
  state.counters["sound_p99_ms"] = sound["p99"].get<double>();
  state.counters["sound_worst_ms"] = sound["worst"].get<double>();
  state.counters["present_p50_ms"] = present["p50"].get<double>();
  state.counters["present_p99_ms"] = present["p99"].get<double>();
  state.counters["present_worst_ms"] = present["worst"].get<double>();
  state.counters["present_p99_frames"] = frame > 0.0 ? present["p99"].get<double>() / frame : 0.0;
}

}  // namespace

BENCHMARK(BM_PressLatency)->Arg(300)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
