// Song player costs: decoding a 4-minute MP3 (time and peak memory), one second of stretched
// output, and how soon a positioned play reaches the output.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/NativeLibrary.hpp"
#include "tests/native/TestSignals.hpp"

namespace {

namespace fs = std::filesystem;

// The library as the game opens it, by name next to the executable.
struct Player {
  audio_detail::NativeLibrary lib{"LowLatencyPlayer"};
  void (*useCapture)(int, int) = lib.Get<void(int, int)>("LLP_UseCaptureSink");
  int (*render)(float*, int) = lib.Get<int(float*, int)>("LLP_Render");
  int (*load)(const char*) = lib.Get<int(const char*)>("LoadMusic");
  void (*playAt)(double, float, float, float) =
      lib.Get<void(double, float, float, float)>("PlayAtPositionWithVolumeAndTempo");
  double (*position)() = lib.Get<double()>("GetCurrentPositionMs");
  void (*playPause)(int) = lib.Get<void(int)>("PlayPause");
  Player() {
    // Only the library's warnings and errors, not a line per load.
    using SetLog = void(void (*)(int, const char*));
    if (auto* setLog = reinterpret_cast<SetLog*>(lib.FindQuietly("LLP_SetLogFunction"))) {
      setLog([](int level, const char* text) {
        if (level >= 2) std::fprintf(stderr, "%s\n", text);
      });
    }
  }
  bool ok() const { return useCapture && render && load && playAt && position && playPause; }
};

Player& P() {
  static Player player;
  return player;
}

fs::path Folder() {
  static const fs::path folder = [] {
    const fs::path f = fs::temp_directory_path() / "tiles-bench-audio";
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

// A 4-minute stereo piece of changing chords at 44.1 kHz, encoded once with LAME.
const std::string& FourMinuteMp3() {
  static const std::string path = [] {
    const fs::path wav = Folder() / "four-minutes.wav", mp3 = Folder() / "four-minutes.mp3";
    if (fs::exists(mp3)) return mp3.string();
    test_signals::WriteWav16(wav, 44100, 240LL * 44100, [](std::int64_t i, int c) {
      const double t = i / 44100.0, root = 220.0 * std::pow(2.0, (static_cast<int>(t) % 12) / 12.0);
      const double v = std::sin(2 * M_PI * root * t) + 0.5 * std::sin(2 * M_PI * root * 1.5 * t) +
                       0.3 * std::sin(2 * M_PI * root * (c ? 2.0 : 1.25) * t);
      return static_cast<std::int16_t>(6000.0 * v);
    });
    if (!test_signals::EncodeMp3(wav, mp3)) return std::string();
    fs::remove(wav);
    return mp3.string();
  }();
  return path;
}

void BM_DecodeFourMinuteMp3(benchmark::State& state) {
  Player& p = P();
  const std::string& mp3 = FourMinuteMp3();
  if (!p.ok() || mp3.empty()) return state.SkipWithError("no player library or no lame");
  p.useCapture(48000, 256);
  std::vector<float> buffer(256 * 2);
  for (auto _ : state) {
    if (p.load(mp3.c_str()) == 0) return state.SkipWithError("load failed");
    // One buffer hands the song over, so the one before is freed on the next load.
    state.PauseTiming();
    p.render(buffer.data(), 256);
    state.ResumeTiming();
  }
  state.counters["x_realtime"] =
      benchmark::Counter(240.0 * state.iterations(), benchmark::Counter::kIsRate);
  // The process's peak so far: run this benchmark alone to read the cost of a load.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_DecodeFourMinuteMp3)->Unit(benchmark::kMillisecond)->UseRealTime();

// One second of output; the counter is the share of one core it takes, in percent.
void BM_OneSecondOfOutput(benchmark::State& state) {
  Player& p = P();
  if (!p.ok()) return state.SkipWithError("no player library");
  const fs::path tone = Folder() / "tone.wav";
  if (!fs::exists(tone)) test_signals::WriteTone(tone, 48000, 120.0, 440.0);
  p.useCapture(48000, 256);
  p.load(tone.c_str());
  const float tempo = static_cast<float>(state.range(0)) / 100.0f;
  p.playAt(1000.0, 1.0f, tempo, 250.0f);
  std::vector<float> buffer(256 * 2);
  for (auto _ : state) {
    if (p.position() > 100000.0) {
      state.PauseTiming();
      p.playAt(1000.0, 1.0f, tempo, 250.0f);
      state.ResumeTiming();
    }
    for (int i = 0; i < 48000 / 256; ++i) p.render(buffer.data(), 256);
  }
  // Seconds of work per second of output, in percent.
  state.counters["core_percent"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 100.0,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OneSecondOfOutput)->Arg(160)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// A positioned play, then buffers until the position's first sample comes out: `delay_frames`
// counts the frames rendered before it (0: the very next callback starts with it); the time is
// that of the call plus the first buffer, priming included.
void BM_PositionedPlayToFirstSample(benchmark::State& state) {
  Player& p = P();
  if (!p.ok()) return state.SkipWithError("no player library");
  const fs::path marked = Folder() / "marked.wav";
  if (!fs::exists(marked)) test_signals::WriteMarkedSignal(marked, 48000, 60.0);
  p.useCapture(48000, 256);
  p.load(marked.c_str());
  const float tempo = static_cast<float>(state.range(0)) / 100.0f;
  std::vector<float> buffer(256 * 2);
  long delay = 0, maxDelay = 0;
  std::int64_t target = 0;
  for (auto _ : state) {
    // From silence, as when a tile restarts the song; while it sounds the new place fades in
    // over a short crossfade instead.
    state.PauseTiming();
    p.playPause(0);
    p.render(buffer.data(), 256);
    state.ResumeTiming();
    target = (target + 48000 * 7 + 331) % (48000 * 50);
    p.playAt(target * 1000.0 / 48000.0, 1.0f, tempo, 250.0f);
    p.render(buffer.data(), 256);
    state.PauseTiming();
    delay = -1;
    for (int i = 0; i < 256 && delay < 0; ++i) {
      // The first frame of the new position carries its own index (exact at tempo 1; the
      // stretcher starts within a few frames of it, its first piece nearly a copy of the input).
      if (std::llabs(test_signals::MarkOf(&buffer[i * 2]) - (target + i)) <= 8) delay = i;
    }
    if (delay < 0) delay = 256;
    maxDelay = std::max(maxDelay, delay);
    state.ResumeTiming();
  }
  state.counters["delay_frames_max"] = static_cast<double>(maxDelay);
}
BENCHMARK(BM_PositionedPlayToFirstSample)->Arg(100)->Arg(160)->Unit(benchmark::kMicrosecond);

}  // namespace
