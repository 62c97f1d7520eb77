// The game's start-up as a player meets it: the `tiles` process, with its window on a virtual
// display and on the real clock, from its launch until the screen the start-up opened (home, or
// onboarding on a first start) takes input, from the content pack. Warm: every cache current;
// first: an empty data folder. Besides the time, what of it were the start-up's own designed
// pauses (the service stages' pauses and the logo's fade) and what the rest, work and waits.
//
// The display is $TILES_TEST_DISPLAY when set, else an Xvfb started for the benchmark.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/VirtualDisplay.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Every wait of the benchmark ends by this.
constexpr int kStartLimitMs = 20000;

fs::path DataFolder(const char* name) {
  return fs::temp_directory_path() / (std::string("tiles-bench-startup-") + name);
}

struct StartRun {
  double totalMs = -1.0;  // negative when it did not get there
  double pausesMs = 0.0;
  double firstFrameMs = 0.0;
  std::string output;
};

double NumberAfter(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key);
  return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + key.size());
}

// Launches the game with its window and waits for its "startup:" line.
StartRun TimeToHome(const fs::path& data) {
  StartRun run;
  const std::string& display = testing_support::VirtualDisplayName();
  if (display.empty()) {
    run.output = "no virtual display (Xvfb is needed)";
    return run;
  }
  int out[2];
  if (pipe(out) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string dataArg = data.string();
  std::vector<std::string> args = {TILES_EXE, "--until-home", "--data-dir", dataArg};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The window on the virtual display, a silent sound device.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    if (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY=") ||
        entry.starts_with("SDL_VIDEODRIVER=") || entry.starts_with("SDL_AUDIODRIVER=")) {
      continue;
    }
    env.push_back(entry);
  }
  env.push_back("DISPLAY=" + display);
  env.push_back("SDL_AUDIODRIVER=dummy");
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, TILES_EXE, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned == 0) {
    std::string& text = run.output;
    char buffer[512];
    pollfd p{out[0], POLLIN, 0};
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartLimitMs);
    while (std::chrono::steady_clock::now() < deadline) {
      const int ready = poll(&p, 1, 200);
      if (ready < 0) break;
      if (ready == 0) continue;
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
      if (text.find("startup:") != std::string::npos && text.find(')') != std::string::npos &&
          text.back() == '\n') {
        break;
      }
    }
    // The game's own figures, from its process start.
    run.totalMs = NumberAfter(text, " shown after ");
    run.pausesMs = NumberAfter(text, "designed pauses ");
    run.firstFrameMs = NumberAfter(text, "first frame after ");
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == 0) {
      // The game quits by itself once it reported; a stuck one is stopped.
      for (int i = 0; i < 200 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(10000);
      if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        run.totalMs = -1.0;
      }
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) run.totalMs = -1.0;
  }
  close(out[0]);
  return run;
}

// Runs and reports; false when the start-up did not reach its end.
struct Sums {
  double total = 0.0, pauses = 0.0, firstFrame = 0.0;
  int runs = 0;
};

bool Measure(benchmark::State& state, const fs::path& data, Sums& sums) {
  const StartRun run = TimeToHome(data);
  if (run.totalMs < 0.0) {
    state.SkipWithError(("the start-up did not reach its end: " + run.output).c_str());
    return false;
  }
  state.SetIterationTime(run.totalMs / 1000.0);
  sums.total += run.totalMs;
  sums.pauses += run.pausesMs;
  sums.firstFrame += run.firstFrameMs;
  ++sums.runs;
  return true;
}

// Means over the runs: the designed pauses, the rest (work and waits that are not designed),
// and the first frame.
void Counters(benchmark::State& state, const Sums& sums) {
  if (sums.runs == 0) return;
  state.counters["pauses_ms"] = sums.pauses / sums.runs;
  state.counters["other_ms"] = (sums.total - sums.pauses) / sums.runs;
  state.counters["first_frame_ms"] = sums.firstFrame / sums.runs;
}

void BM_StartupWarmToHome(benchmark::State& state) {
  const fs::path data = DataFolder("warm");
  std::error_code ec;
  fs::remove_all(data, ec);
  const StartRun first = TimeToHome(data);  // the first start fills every cache
  if (first.totalMs < 0.0) {
    state.SkipWithError(("the first start failed: " + first.output).c_str());
    return;
  }
  Sums sums;
  for (auto _ : state) {
    if (!Measure(state, data, sums)) break;
  }
  Counters(state, sums);
  fs::remove_all(data, ec);
}
BENCHMARK(BM_StartupWarmToHome)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartupFirstToHome(benchmark::State& state) {
  const fs::path data = DataFolder("first");
  std::error_code ec;
  Sums sums;
  for (auto _ : state) {
    fs::remove_all(data, ec);
    if (!Measure(state, data, sums)) break;
  }
  Counters(state, sums);
  fs::remove_all(data, ec);
}
BENCHMARK(BM_StartupFirstToHome)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
