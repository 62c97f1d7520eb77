// Onset analysis of a 4-minute stereo song made of the content pack's rendered songs: the level
// detector and the fine one, on the calling thread and on the worker as the loader runs it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

#include "analysis/AudioFileDecoder.hpp"
#include "analysis/FineOnsetDetector.hpp"
#include "analysis/LevelAnalyzer.hpp"
#include "host/core/Log.hpp"

namespace {

constexpr double kSongSeconds = 240.0;

// The pack's songs one after another, cut to four minutes, as stereo with the right channel a
// little quieter (a player's MP3 is stereo, which the pass mixes down). When the pack is not
// there, a made-up song of tones and clicks stands in.
const DecodedAudio& FourMinuteSong() {
  static const DecodedAudio song = [] {
    host::Log::SetLevel(host::LogLevel::Error);
    const std::filesystem::path songs =
        std::filesystem::path(TILES_SOURCE_DIR) / "content" / "pack" / "songs";
    std::vector<float> mono;
    int rate = 44100;
    for (const char* name : {"lullaby", "odetojoy", "canond", "entertainer"}) {
      Result<DecodedAudio> r = AudioFileDecoder::DecodeFile(songs / (std::string(name) + ".mp3"));
      if (!r || r->channels != 1) continue;
      rate = r->sampleRate;
      mono.insert(mono.end(), r->samples.begin(), r->samples.end());
    }
    const auto frames = static_cast<std::size_t>(kSongSeconds * rate);
    if (mono.size() < frames) {
      mono.assign(frames, 0.0f);
      for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double beat = std::fmod(t, 0.4);
        mono[i] = static_cast<float>(0.3 * std::exp(-beat * 8) * std::sin(2 * 3.14159 * 330 * t));
      }
    }
    mono.resize(frames);
    DecodedAudio a;
    a.name = "four minutes";
    a.channels = 2;
    a.sampleRate = rate;
    a.samples.resize(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
      a.samples[2 * i] = mono[i];
      a.samples[2 * i + 1] = 0.8f * mono[i];
    }
    return a;
  }();
  return song;
}

void Report(benchmark::State& state, double seconds, std::size_t tiles) {
  const double perRun = seconds / static_cast<double>(state.iterations());
  state.counters["percent_of_song"] = 100.0 * perRun / FourMinuteSong().Length();
  state.counters["tiles"] = static_cast<double>(tiles);
}

void RunOnCallingThread(benchmark::State& state, OnsetMethod method) {
  const DecodedAudio& song = FourMinuteSong();
  double seconds = 0.0;
  std::size_t tiles = 0;
  for (auto _ : state) {
    DecodedAudio copy = song;  // the loader hands over its own copy of the clip
    LevelAnalyzer analyzer;
    analyzer.onsetMethod = method;
    const auto start = std::chrono::steady_clock::now();
    const Result<SongTileData> result = analyzer.AnalyzeNow(std::move(copy));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!result) {
      state.SkipWithError(result.Error().c_str());
      break;
    }
    tiles = result->titledata.size();
    benchmark::DoNotOptimize(result);
  }
  Report(state, seconds, tiles);
}

void BM_LevelAnalysisFourMinutes(benchmark::State& state) {
  RunOnCallingThread(state, OnsetMethod::Spectral);
}
BENCHMARK(BM_LevelAnalysisFourMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FineAnalysisFourMinutes(benchmark::State& state) {
  RunOnCallingThread(state, OnsetMethod::Fine);
}
BENCHMARK(BM_FineAnalysisFourMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

// As the level loader runs it: started, then polled from this thread (which stays free) until
// the worker is done. Counts the polls the main thread got through meanwhile.
void BM_LevelAnalysisOnWorkerFourMinutes(benchmark::State& state) {
  const DecodedAudio& song = FourMinuteSong();
  double seconds = 0.0;
  std::size_t tiles = 0;
  long polls = 0;
  for (auto _ : state) {
    DecodedAudio copy = song;
    LevelAnalyzer analyzer;
    auto holder = std::make_shared<SongTileData>();
    const auto start = std::chrono::steady_clock::now();
    analyzer.AnalyzeAudio(std::move(copy), holder);
    while (analyzer.State() == AnalysisState::Running) {
      ++polls;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (analyzer.State() != AnalysisState::Done) state.SkipWithError(analyzer.ErrorText().c_str());
    tiles = holder->titledata.size();
  }
  Report(state, seconds, tiles);
  state.counters["main_thread_polls"] =
      static_cast<double>(polls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LevelAnalysisOnWorkerFourMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fine detector's onsets alone, from the mixed-down song.
void BM_FineOnsetsFourMinutes(benchmark::State& state) {
  const DecodedAudio& song = FourMinuteSong();
  std::vector<float> mono(static_cast<std::size_t>(song.Frames()));
  for (std::size_t i = 0; i < mono.size(); ++i) {
    mono[i] = 0.5f * (song.samples[2 * i] + song.samples[2 * i + 1]);
  }
  const FineOnsetDetector detector(song.sampleRate);
  double seconds = 0.0;
  std::size_t onsets = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<float> found = detector.Onsets(mono);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    onsets = found.size();
  }
  Report(state, seconds, onsets);
}
BENCHMARK(BM_FineOnsetsFourMinutes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
