// Peak memory of the game playing a drawn run at a phone's full-screen size and at the default
// window size: the `tiles` executable next to this benchmark plays an autoplayed four-minute run
// offscreen in a process of its own, on a song whose audio lasts four minutes (the pack's
// recordings one after another), and the game's own peak resident set (its VmHWM, read while it
// runs) is reported as `peak_MB`.
//
//   TILES_BENCH_SONG  a pack song to play instead, with its own audio (e.g. turkishmarch)
//   TILES_BENCH_PACK  a content pack folder for TILES_BENCH_SONG
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/common/PackSongs.hpp"

namespace {

namespace fs = std::filesystem;

// The child gets this long at most (a 4-minute run draws in well under a minute).
constexpr auto kRunLimit = std::chrono::minutes(10);

struct RunResult {
  long peakKb = 0;     // the game's VmHWM, its peak resident set
  long exitRssKb = 0;  // the kernel's figure for it at the exit, a cross-check
  std::string error;
};

// The peak resident set of process `pid` as the kernel keeps it; 0 once it is gone.
long ReadHighWaterKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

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
  if (spawned != 0) return {0, 0, "the game could not be started"};
  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  int status = 0;
  rusage usage{};
  long peakKb = 0;
  while (true) {
    // Read before the reap: the status file goes with the process.
    peakKb = std::max(peakKb, ReadHighWaterKb(pid));
    const pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0) return {0, 0, "lost the game's process"};
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      return {0, 0, "the run took longer than ten minutes"};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return {peakKb, usage.ru_maxrss, "the game ended with status " + std::to_string(status)};
  }
  if (peakKb == 0) return {0, usage.ru_maxrss, "the game's memory could not be read"};
  return {peakKb, usage.ru_maxrss, {}};
}

// The game next to this benchmark, and a fresh temporary folder (`folder` is its mkdtemp
// template) with an empty data folder in it. False, with the reason given to `state`, when
// either is missing.
bool PrepareRun(benchmark::State& state, fs::path& game, char* folder) {
  std::error_code ec;
  game = fs::read_symlink("/proc/self/exe", ec).parent_path() / "tiles";
  if (ec || !fs::exists(game)) {
    state.SkipWithError("the tiles executable is not built next to the benchmark");
    return false;
  }
  if (mkdtemp(folder) == nullptr) {
    state.SkipWithError("no temporary folder");
    return false;
  }
  fs::create_directories(fs::path(folder) / "data", ec);
  return true;
}

// Arguments: width, height, frames (60 a second of game time).
void BM_GameRunPeakMemory(benchmark::State& state) {
  std::error_code ec;
  fs::path game;
  char folder[] = "/tmp/tiles-memory-XXXXXX";
  if (!PrepareRun(state, game, folder)) return;
  const char* song = std::getenv("TILES_BENCH_SONG");
  const char* pack = std::getenv("TILES_BENCH_PACK");
  const bool packSong = song != nullptr && *song != '\0';
  // The pack's shortest-looping level over four minutes of its recordings.
  const std::string audio = packSong ? std::string() : bench_songs::PackFourMinuteMp3();
  if (!packSong && audio.empty()) {
    state.SkipWithError("the four-minute song could not be made (lame and sox are needed)");
    return;
  }
  const std::string notes = std::string(TILES_SOURCE_DIR) + "/content/pack/songs/turkishmarch.mid";
  std::vector<std::string> args = {
      game.string(),
      "--play",
      packSong ? std::string(song) : notes,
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
  if (!packSong) {
    args.emplace_back("--audio");
    args.emplace_back(audio);
  }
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
  state.counters["exit_rss_MB"] = static_cast<double>(result.exitRssKb) / 1024.0;
  state.counters["game_seconds"] = static_cast<double>(state.range(2)) / 60.0;
}

// The first play of a sixteen-minute song of the player's own music (stereo MP3): the game
// analyses it into a level and plays twenty seconds of it.
void BM_OwnSongFirstPlayPeakMemory(benchmark::State& state) {
  const std::string song = bench_songs::PackSongsStereoMp3(static_cast<int>(state.range(0)));
  if (song.empty()) {
    state.SkipWithError("the long song could not be made (lame and sox are needed)");
    return;
  }
  std::error_code ec;
  fs::path game;
  char folder[] = "/tmp/tiles-memory-XXXXXX";
  if (!PrepareRun(state, game, folder)) return;
  const fs::path music = fs::path(folder) / "music";
  fs::create_directories(music, ec);
  fs::create_symlink(song, music / "long.mp3", ec);
  const std::vector<std::string> args = {game.string(),
                                         "--music-dir",
                                         music.string(),
                                         "--play",
                                         "music:1",
                                         "--autoplay",
                                         "--headless",
                                         "--frames",
                                         "1200",
                                         "--data-dir",
                                         std::string(folder) + "/data"};
  RunResult result;
  for (auto _ : state) {
    // A first play each time: no level cached from the one before.
    fs::remove_all(fs::path(folder) / "data", ec);
    fs::create_directories(fs::path(folder) / "data", ec);
    result = RunGame(args);
  }
  fs::remove_all(folder, ec);
  if (!result.error.empty()) {
    state.SkipWithError(result.error.c_str());
    return;
  }
  state.counters["peak_MB"] = static_cast<double>(result.peakKb) / 1024.0;
  state.counters["song_minutes"] = static_cast<double>(state.range(0)) / 60.0;
}

}  // namespace

// Four minutes of play, as a player's run of a long song, at 1080x1920 and at 540x960.
BENCHMARK(BM_GameRunPeakMemory)
    ->Args({1080, 1920, 14400})
    ->Args({540, 960, 14400})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

BENCHMARK(BM_OwnSongFirstPlayPeakMemory)
    ->Arg(960)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
