// Plain music to levels: a 5-minute, 10-track MIDI file (melody, chords, bass, drums, tempo
// changes) arranged and generated into all five bands, the way the game makes an own file's level.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "song/MidiNoteGenerator.hpp"
#include "song/MidiWriter.hpp"
#include "song/TilePlacement.hpp"

namespace {

// Built on the first call and kept for the process; the seed is fixed, so every run measures the
// same bytes.
const std::vector<std::uint8_t>& FiveMinutesTenTracks() {
  static const std::vector<std::uint8_t> bytes = [] {
    constexpr int kDivision = 480;
    // 300 s at about 120 beats a minute, the tempo moving every 32 beats.
    constexpr std::uint64_t kTicks = 600ull * kDivision;
    MidiWriter w(kDivision);
    const int conductor = w.AddTrack();
    std::uint32_t seed = 777;
    // The low bits of such a generator repeat after short cycles, and callers take small
    // remainders, so the lowest eight are dropped.
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return seed >> 8;
    };
    for (std::uint64_t at = 0; at < kTicks; at += 32ull * kDivision) {
      // Microseconds per quarter note, 450000 to 549999, which is about 133 down to 109 beats a
      // minute.
      w.Tempo(conductor, at, 450000 + next() % 100000);
    }
    for (int t = 0; t < 10; ++t) {
      const int track = w.AddTrack();
      const int channel = t == 9 ? 9 : t;
      const int base = 36 + 5 * t;
      // Tracks 0, 3, 6 and 9 step by 120 ticks, 1, 4 and 7 by 240, and 2, 5 and 8 by 480.
      const std::uint64_t step = kDivision / (t % 3 == 0 ? 4 : (t % 3 == 1 ? 2 : 1));
      for (std::uint64_t at = 0; at < kTicks; at += step) {
        const int pitch = base + static_cast<int>(next() % 12);
        // About one note in five lasts three steps and overlaps the next ones on its track; at
        // step 120 the others last 61 ticks.
        const std::uint64_t length = next() % 5 == 0 ? step * 3 : step / 2 + 1;
        w.Note(track, at, pitch, length, 60 + static_cast<int>(next() % 60), channel);
        if (t % 4 == 1) w.Note(track, at, pitch + 4, length, 70, channel);
      }
    }
    return w.Bytes();
  }();
  return bytes;
}

void BM_ArrangeFiveBandsOfAFiveMinuteTenTrackFile(benchmark::State& state) {
  // Fetched before the timed loop, so making the file is not measured.
  const std::vector<std::uint8_t>& bytes = FiveMinutesTenTracks();
  const MidiNoteGenerator generator;
  std::size_t rows = 0;
  for (auto _ : state) {
    // Starts again each pass, so the counter is one pass's tiles over the five bands, whatever the
    // iteration count.
    rows = 0;
    for (int band = 0; band < 5; ++band) {
      auto level = generator.MakeLevel(bytes, static_cast<Difficulty>(band));
      if (!level) state.SkipWithError(level.Error().c_str());
      std::vector<NoteData> tiles = std::move(level).Value();
      TilePlacement::Place(tiles, 1000.0f, 3);
      rows += tiles.size();
      benchmark::DoNotOptimize(tiles.data());
    }
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["file_kb"] = static_cast<double>(bytes.size()) / 1024.0;
}
BENCHMARK(BM_ArrangeFiveBandsOfAFiveMinuteTenTrackFile)->Unit(benchmark::kMillisecond);

}  // namespace
