// The game's start-up as a player meets it: the `tiles` process from its launch until the
// start-up opened the home screen (or onboarding), headless, from the content pack. Warm: every
// cache current; cold: the very first start with an empty data folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path DataFolder(const char* name) {
  return fs::temp_directory_path() / (std::string("tiles-bench-startup-") + name);
}

// Launches the game and waits for its "startup:" line; the wall time until then in ms, or a
// negative figure when it did not get there.
double TimeToHome(const fs::path& data, std::string* line) {
  int out[2];
  if (pipe(out) != 0) return -1.0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string dataArg = data.string();
  std::vector<std::string> args = {TILES_EXE, "--headless", "--until-home", "--frames",
                                   "5000",    "--data-dir", dataArg};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, TILES_EXE, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  double ms = -1.0;
  if (spawned == 0) {
    std::string text;
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
      if (text.find("startup:") != std::string::npos && text.find('\n') != std::string::npos) {
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                 .count();
        break;
      }
    }
    if (line != nullptr) *line = text;
    while (read(out[0], buffer, sizeof buffer) > 0) {
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ms = -1.0;
  }
  close(out[0]);
  return ms;
}

void Report(benchmark::State& state, double ms, const std::string& line) {
  if (ms < 0.0) {
    state.SkipWithError(("the start-up did not reach its end: " + line).c_str());
    return;
  }
  state.SetIterationTime(ms / 1000.0);
}

void BM_StartupWarmToHome(benchmark::State& state) {
  const fs::path data = DataFolder("warm");
  std::error_code ec;
  fs::remove_all(data, ec);
  std::string line;
  if (TimeToHome(data, &line) < 0.0) {  // the first start fills every cache
    state.SkipWithError(("the first start failed: " + line).c_str());
    return;
  }
  for (auto _ : state) {
    const double ms = TimeToHome(data, &line);
    Report(state, ms, line);
    if (ms < 0.0) break;
  }
  fs::remove_all(data, ec);
}
BENCHMARK(BM_StartupWarmToHome)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartupColdFromPack(benchmark::State& state) {
  const fs::path data = DataFolder("cold");
  std::error_code ec;
  std::string line;
  for (auto _ : state) {
    fs::remove_all(data, ec);
    const double ms = TimeToHome(data, &line);
    Report(state, ms, line);
    if (ms < 0.0) break;
  }
  fs::remove_all(data, ec);
}
BENCHMARK(BM_StartupColdFromPack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
