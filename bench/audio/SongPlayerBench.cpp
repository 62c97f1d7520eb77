// Song player costs: opening a 4-minute MP3 (until the load returns, until it is fully
// decoded, against libmpg123's own decoding and the whole-file decoder), peak memory, one second
// of stretched output, and how soon a positioned play reaches the output.
#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "audio/NativeLibrary.hpp"
#include "bench/common/PackSongs.hpp"
#include "native/LowLatencyPlayer/SongDecoder.hpp"
#include "tests/native/TestSignals.hpp"

namespace {

namespace fs = std::filesystem;

// The library as the game opens it, by name next to the executable.
struct Player {
  audio_detail::NativeLibrary lib{"LowLatencyPlayer"};
  void (*useCapture)(int, int) = lib.Get<void(int, int)>("LLP_UseCaptureSink");
  int (*render)(float*, int) = lib.Get<int(float*, int)>("LLP_Render");
  int (*load)(const char*) = lib.Get<int(const char*)>("LoadMusic");
  void (*release)() = lib.Get<void()>("Release");
  void (*playAt)(double, float, float, float) =
      lib.Get<void(double, float, float, float)>("PlayAtPositionWithVolumeAndTempo");
  double (*position)() = lib.Get<double()>("GetCurrentPositionMs");
  double (*duration)() = lib.Get<double()>("GetDurationMs");
  double (*decoded)() = lib.Get<double()>("LLP_GetDecodedMs");
  void (*playPause)(int) = lib.Get<void(int)>("PlayPause");
  void (*initialize)(int, int) = lib.Get<void(int, int)>("Initialize");
  void (*shutdown)() = lib.Get<void()>("LLP_Shutdown");
  Player() {
    // Only the library's warnings and errors, not a line per load.
    using SetLog = void(void (*)(int, const char*));
    if (auto* setLog = reinterpret_cast<SetLog*>(lib.FindQuietly("LLP_SetLogFunction"))) {
      setLog([](int level, const char* text) {
        if (level >= 2) std::fprintf(stderr, "%s\n", text);
      });
    }
  }
  bool ok() const {
    return useCapture && render && load && release && playAt && position && duration && decoded &&
           playPause && initialize && shutdown;
  }
  // Drops the song and lets the engine hand it back, so no worker of an earlier load runs
  // (or is freed) inside the next timed load.
  void Drop() {
    std::vector<float> buffer(256 * 2);
    release();
    render(buffer.data(), 256);
    duration();
    playPause(0);  // takes the handed-back song and frees it
  }
};

Player& P() {
  static Player player;
  return player;
}

using bench_songs::Folder;
using bench_songs::PackFourMinuteMp3;

// A 4-minute stereo piece of changing chords at 44.1 kHz, encoded once with LAME.
const std::string& StereoFourMinuteMp3() {
  static const std::string path = [] {
    const fs::path wav = Folder() / "four-minutes.wav", mp3 = Folder() / "four-minutes.mp3";
    if (fs::exists(mp3)) return mp3.string();
    test_signals::WriteChords(wav, 44100, 240.0);
    if (!test_signals::EncodeMp3(wav, mp3)) return std::string();
    fs::remove(wav);
    return mp3.string();
  }();
  return path;
}

// Argument 0: 0 the content pack's songs (mono), 1 stereo chords.
const std::string& FourMinuteMp3(benchmark::State& state) {
  return state.range(0) == 0 ? PackFourMinuteMp3() : StereoFourMinuteMp3();
}

void PeakRss(benchmark::State& state) {
  // The process's peak so far: run a benchmark alone to read the cost of a load.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Until LoadMusic returns (the song playable from its start; the rest decodes on the worker).
// Argument 1: the output rate (44100 is the songs' own, 48000 has the worker convert).
void BM_LoadFourMinuteMp3(benchmark::State& state) {
  Player& p = P();
  const std::string& mp3 = FourMinuteMp3(state);
  if (!p.ok() || mp3.empty()) return state.SkipWithError("no player library or no lame/sox");
  p.useCapture(static_cast<int>(state.range(1)), 256);
  double decodedAtReturn = 0.0;
  for (auto _ : state) {
    if (p.load(mp3.c_str()) == 0) return state.SkipWithError("load failed");
    state.PauseTiming();
    decodedAtReturn = p.decoded();
    p.Drop();
    state.ResumeTiming();
  }
  state.counters["decoded_ms_at_return"] = decodedAtReturn;
  PeakRss(state);
}
BENCHMARK(BM_LoadFourMinuteMp3)
    ->Args({0, 44100})
    ->Args({0, 48000})
    ->Args({1, 44100})
    ->Args({1, 48000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The first load on a sound device opened at 48 kHz, as the game opens it: the device is
// reopened at the song's 44.1 kHz (argument 1 = 1), or already runs at it (0). SDL's dummy
// driver unless SDL_AUDIODRIVER names another.
void BM_LoadFourMinuteMp3OnADevice(benchmark::State& state) {
  Player& p = P();
  const std::string& mp3 = FourMinuteMp3(state);
  if (!p.ok() || mp3.empty()) return state.SkipWithError("no player library or no lame/sox");
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const bool reopen = state.range(1) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    p.shutdown();
    p.initialize(2 * 48000, 256);
    if (!reopen && p.load(mp3.c_str()) == 0) return state.SkipWithError("load failed");
    if (!reopen) p.Drop();
    state.ResumeTiming();
    if (p.load(mp3.c_str()) == 0) return state.SkipWithError("load failed");
  }
  p.shutdown();
}
BENCHMARK(BM_LoadFourMinuteMp3OnADevice)
    ->Args({0, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Until the worker has decoded the whole song (decoded whole here, not streamed as a song this
// long plays, so the figure is the worker's speed through all of it).
void BM_LoadFourMinuteMp3UntilDecoded(benchmark::State& state) {
  Player& p = P();
  const std::string& mp3 = FourMinuteMp3(state);
  if (!p.ok() || mp3.empty()) return state.SkipWithError("no player library or no lame/sox");
  using SetWindow = void(double);
  auto* window = reinterpret_cast<SetWindow*>(p.lib.FindQuietly("LLP_SetStreamWindowMs"));
  if (window != nullptr) window(600000.0);
  p.useCapture(static_cast<int>(state.range(1)), 256);
  for (auto _ : state) {
    if (p.load(mp3.c_str()) == 0) return state.SkipWithError("load failed");
    while (p.decoded() < p.duration()) std::this_thread::yield();
    state.PauseTiming();
    p.Drop();
    state.ResumeTiming();
  }
  if (window != nullptr) window(0.0);
  state.counters["x_realtime"] =
      benchmark::Counter(240.0 * state.iterations(), benchmark::Counter::kIsRate);
  PeakRss(state);
}
BENCHMARK(BM_LoadFourMinuteMp3UntilDecoded)
    ->Args({0, 44100})
    ->Args({0, 48000})
    ->Args({1, 44100})
    ->Args({1, 48000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The whole song decoded on the calling thread, as every song load did before the worker.
void BM_WholeFileDecodeFourMinuteMp3(benchmark::State& state) {
  const std::string& mp3 = FourMinuteMp3(state);
  if (mp3.empty()) return state.SkipWithError("no lame/sox");
  for (auto _ : state) {
    llp::DecodeResult result = llp::DecodeFile(mp3, static_cast<int>(state.range(1)));
    if (result.song == nullptr) return state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(result.song->samples.data());
  }
}
BENCHMARK(BM_WholeFileDecodeFourMinuteMp3)
    ->Args({0, 44100})
    ->Args({0, 48000})
    ->Args({1, 44100})
    ->Args({1, 48000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What the rate conversion adds: the same song decoded at its own 44.1 kHz and converted to
// 48 kHz in turns, the counter the second's time over the first's. Argument 0 as above.
void BM_ResampledOverDirectDecode(benchmark::State& state) {
  const std::string& mp3 = FourMinuteMp3(state);
  if (mp3.empty()) return state.SkipWithError("no lame/sox");
  using Clock = std::chrono::steady_clock;
  Clock::duration direct{}, resampled{};
  for (auto _ : state) {
    for (const int rate : {44100, 48000}) {
      const Clock::time_point start = Clock::now();
      llp::DecodeResult result = llp::DecodeFile(mp3, rate);
      (rate == 44100 ? direct : resampled) += Clock::now() - start;
      if (result.song == nullptr) return state.SkipWithError("decode failed");
      benchmark::DoNotOptimize(result.song->samples.data());
    }
  }
  state.counters["x_direct"] = std::chrono::duration<double>(resampled).count() /
                               std::chrono::duration<double>(direct).count();
}
BENCHMARK(BM_ResampledOverDirectDecode)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// libmpg123 alone: open, gapless decode of every frame into a small buffer, close. Argument 1:
// 0 float samples (what the player asks for), 1 its native 16-bit output.
void BM_Mpg123DecodeFourMinuteMp3(benchmark::State& state) {
  const std::string& mp3 = FourMinuteMp3(state);
  if (mp3.empty()) return state.SkipWithError("no lame/sox");
  mpg123_init();
  const int encoding = state.range(1) == 0 ? MPG123_ENC_FLOAT_32 : MPG123_ENC_SIGNED_16;
  std::vector<unsigned char> buffer(1 << 16);
  long samples = 0;
  for (auto _ : state) {
    mpg123_handle* mh = mpg123_new(nullptr, nullptr);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    mpg123_format_none(mh);
    mpg123_format(mh, 44100, MPG123_MONO | MPG123_STEREO, encoding);
    if (mpg123_open(mh, mp3.c_str()) != MPG123_OK) return state.SkipWithError("open failed");
    samples = 0;
    for (;;) {
      std::size_t done = 0;
      const int rc = mpg123_read(mh, buffer.data(), buffer.size(), &done);
      samples += static_cast<long>(done);
      if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) break;
    }
    mpg123_close(mh);
    mpg123_delete(mh);
  }
  benchmark::DoNotOptimize(samples);
}
BENCHMARK(BM_Mpg123DecodeFourMinuteMp3)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
