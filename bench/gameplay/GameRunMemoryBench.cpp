// Peak memory of the game playing a drawn run at a phone's full-screen size and at the default
// window size: the `tiles` executable next to this benchmark plays an autoplayed run offscreen
// in a child process, and the child's peak resident set is reported as `peak_MB`.
//
//   TILES_BENCH_SONG  the song to play (default turkishmarch)
//   TILES_BENCH_PACK  a content pack folder, e.g. a copy whose song audio lasts four minutes
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The child gets this long at most (a 4-minute run draws in well under a minute).
constexpr auto kRunLimit = std::chrono::minutes(10);

struct RunResult {
  long peakKb = 0;
  std::string error;
};

RunResult RunGame(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Offscreen drawing and a silent sound device, whatever the machine has.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
        entry.starts_with("SDL_AUDIODRIVER=")) {
      continue;
    }
    env.emplace_back(entry);
  }
  env.emplace_back("SDL_AUDIODRIVER=dummy");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // Spawned, not forked: a forked child's peak would count the pages it shared with this
  // process before exec, so every run would read at least the benchmark's own size.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {0, "the game could not be started"};
  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  int status = 0;
  rusage usage{};
  while (true) {
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0) return {0, "lost the game's process"};
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      return {0, "the run took longer than ten minutes"};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return {usage.ru_maxrss, "the game ended with status " + std::to_string(status)};
  }
  return {usage.ru_maxrss, {}};
}

// Arguments: width, height, frames (60 a second of game time).
void BM_GameRunPeakMemory(benchmark::State& state) {
  std::error_code ec;
  const fs::path game = fs::read_symlink("/proc/self/exe", ec).parent_path() / "tiles";
  if (ec || !fs::exists(game)) {
    state.SkipWithError("the tiles executable is not built next to the benchmark");
    return;
  }
  char folder[] = "/tmp/tiles-memory-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  fs::create_directories(fs::path(folder) / "data", ec);
  const char* song = std::getenv("TILES_BENCH_SONG");
  const char* pack = std::getenv("TILES_BENCH_PACK");
  std::vector<std::string> args = {
      game.string(),
      "--play",
      song != nullptr && *song != '\0' ? song : "turkishmarch",
      "--autoplay",
      "--headless",
      "--window",
      std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)),
      "--frames",
      std::to_string(state.range(2)),
      "--data-dir",
      std::string(folder) + "/data",
      "--screenshot",
      std::string(folder) + "/last.png"};
  if (pack != nullptr && *pack != '\0') {
    args.emplace_back("--content");
    args.emplace_back(pack);
  }
  RunResult result;
  for (auto _ : state) result = RunGame(args);
  fs::remove_all(folder, ec);
  if (!result.error.empty()) {
    state.SkipWithError(result.error.c_str());
    return;
  }
  state.counters["peak_MB"] = static_cast<double>(result.peakKb) / 1024.0;
  state.counters["game_seconds"] = static_cast<double>(state.range(2)) / 60.0;
}

}  // namespace

// Four minutes of play, as a player's run of a long song, at 1080x1920 and at 540x960.
BENCHMARK(BM_GameRunPeakMemory)
    ->Args({1080, 1920, 14400})
    ->Args({540, 960, 14400})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
