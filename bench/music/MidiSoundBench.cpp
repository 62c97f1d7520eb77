// The sound of a 5-minute, 10-track MIDI file rendered with the General MIDI sound font on one
// core, as the game renders an own file's sound; the counter is how many times real time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "music/MidiSound.hpp"
#include "song/MidiWriter.hpp"

namespace {

std::vector<std::uint8_t> FiveMinutes() {
  constexpr int kDivision = 480;
  constexpr std::uint64_t kTicks = 600ull * kDivision;  // 300 s at 120 beats a minute
  MidiWriter w(kDivision);
  w.Tempo(w.AddTrack(), 0, 500000);
  std::uint32_t seed = 99;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int t = 0; t < 10; ++t) {
    const int track = w.AddTrack();
    const int channel = t == 9 ? 9 : t;
    w.Raw(track, 0, {static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(t * 8)});
    const std::uint64_t step = kDivision / (t % 3 == 0 ? 4 : (t % 3 == 1 ? 2 : 1));
    for (std::uint64_t at = 0; at < kTicks; at += step) {
      w.Note(track, at, 40 + 4 * t + static_cast<int>(next() % 12), step, 80, channel);
    }
  }
  return w.Bytes();
}

void BM_RenderTheSoundOfAFiveMinuteTenTrackFile(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes = FiveMinutes();
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / "tiles-bench-sound.wav";
  for (auto _ : state) {
    const Result<bool> made = MidiSound::Render(bytes, MidiSound::DefaultSoundFont(), out);
    if (!made) state.SkipWithError(made.Error().c_str());
  }
  std::error_code ec;
  std::filesystem::remove(out, ec);
  state.counters["times_real_time"] = benchmark::Counter(
      300.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderTheSoundOfAFiveMinuteTenTrackFile)
    ->Unit(benchmark::kSecond)
    ->Iterations(2)
    ->UseRealTime();

}  // namespace
