// MIDI bytes to a level: a 10-minute, 20,000-note, multi-track file, whole and step by step, and
// a file whose 20,000 notes all fall in the advanced band.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "song/MidiFile.hpp"
#include "song/MidiNoteGenerator.hpp"
#include "song/MidiParser.hpp"
#include "song/MidiWriter.hpp"

namespace {

// A conductor track and one track per band, 4,000 notes each over 600 s at 120 bpm, with
// chords, long notes and a few controllers, the way song files are authored.
const std::vector<std::uint8_t>& BigSong() {
  // The static is filled on the first call and shared afterwards, so every benchmark reads
  // identical bytes.
  static const std::vector<std::uint8_t> bytes = [] {
    constexpr int kDivision = 480;
    // 600 * 2 * 480 gives 576,000 ticks.
    constexpr std::uint64_t kTicks = 600ull * 2 * kDivision;  // 600 s of quarter notes at 120 bpm
    MidiWriter w(kDivision);
    const int conductor = w.AddTrack();
    w.Tempo(conductor, 0, 500000);
    w.TimeSignature(conductor, 0, 4, 2);
    // Each band adds 0 to 4 to its lowest note, so the ranges are 60..64, 72..76, 84..88, 96..100
    // and 120..124 and never overlap.
    const int lowest[5] = {60, 72, 84, 96, 120};
    std::uint32_t seed = 12345;
    auto next = [&seed] {
      // Unsigned arithmetic wraps at 32 bits, which is well defined, and the fixed seed repeats
      // the same song on every run. The shift drops the low eight bits, which repeat quickly in
      // this kind of generator and would show up in the small remainders taken below.
      seed = seed * 1664525u + 1013904223u;
      return seed >> 8;
    };
    for (int band = 0; band < 5; ++band) {
      const int track = w.AddTrack();
      w.Raw(track, 0, {0xC0, 0});
      constexpr int kNotes = 4000;
      for (int i = 0; i < kNotes; ++i) {
        // Multiplying before dividing keeps the spacing exact: 576,000 / 4,000 puts note i at tick
        // 144 * i. Every band uses these same ticks, so five notes start together, one from each
        // track.
        const std::uint64_t tick = kTicks * static_cast<std::uint64_t>(i) / kNotes;
        const int note = lowest[band] + static_cast<int>(next() % 5);
        // About one note in six lasts 240 to 719 ticks and so runs past the next start 144 ticks
        // later; the others last 40 to 79 and end before it.
        const std::uint64_t length = (next() % 6 == 0) ? 240 + next() % 480 : 40 + next() % 40;
        w.Note(track, tick, note, length, 64 + static_cast<int>(next() % 60));
        // Happens at i = 0, 50 and so on up to 3950, which is 80 controller events per track.
        if (i % 50 == 0) w.Raw(track, tick, {0xB0, 64, static_cast<std::uint8_t>(next() % 128)});
      }
    }
    return w.Bytes();
  }();
  return bytes;
}

// A conductor track and two hands of 10,000 notes each over 600 s, every note in the advanced
// band (96..102): the generator keeps them all, so nothing is filtered away before the walk.
const std::vector<std::uint8_t>& OneBandSong() {
  static const std::vector<std::uint8_t> bytes = [] {
    constexpr int kDivision = 480;
    constexpr std::uint64_t kTicks = 600ull * 2 * kDivision;
    MidiWriter w(kDivision);
    const int conductor = w.AddTrack();
    w.Tempo(conductor, 0, 500000);
    w.TimeSignature(conductor, 0, 4, 2);
    std::uint32_t seed = 777;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return seed >> 8;
    };
    for (int hand = 0; hand < 2; ++hand) {
      const int track = w.AddTrack();
      constexpr int kNotes = 10000;
      for (int i = 0; i < kNotes; ++i) {
        // The two hands interleave on a grid of 28.8 ticks, rounded down: the first hand starts at
        // 0, 57, 115 and the second at 28, 86, 144.
        const std::uint64_t tick = kTicks * static_cast<std::uint64_t>(2 * i + hand) / (2 * kNotes);
        const int note = 96 + static_cast<int>(next() % 7);
        // Short notes last 20 to 39 ticks, less than the 57 between starts in one hand, so only
        // the long ones overlap the next note of their track.
        const std::uint64_t length = (next() % 6 == 0) ? 240 + next() % 480 : 20 + next() % 20;
        w.Note(track, tick, note, length, 64 + static_cast<int>(next() % 60));
      }
    }
    return w.Bytes();
  }();
  return bytes;
}

const MidiFile& BigFile() {
  // Parsed once and kept, so the benchmarks of the later steps can fetch it before their loops
  // without timing the read.
  static const MidiFile file = *MidiFile::Read(BigSong()).file;
  return file;
}

NoteGeneratorContext ThreeSegments() {
  // All level benchmarks take this one context, so their results differ by song and step, not by
  // segments.
  NoteGeneratorContext c;
  c.segments = SongSegments({0.0f, 200.0f, 400.0f}, {1.0f, 1.2f, 1.4f});
  return c;
}

void BM_MidiBytesToLevel(benchmark::State& state) {
  MidiNoteGenerator generator(ThreeSegments());
  // Written by the callback through a reference and read after the loop; it would stay 0 if no
  // level were ever delivered.
  std::size_t tiles = 0;
  for (auto _ : state) {
    generator.GenerateNotes(
        BigSong(), Difficulty::Advanced, nullptr,
        [&](std::vector<NoteData> level) { tiles = level.size(); }, nullptr);
  }
  state.counters["tiles"] = static_cast<double>(tiles);
  state.counters["bytes"] = static_cast<double>(BigSong().size());
}
BENCHMARK(BM_MidiBytesToLevel)->Unit(benchmark::kMillisecond);

void BM_MidiBytesToLevelOneBand(benchmark::State& state) {
  MidiNoteGenerator generator(ThreeSegments());
  std::size_t tiles = 0;
  for (auto _ : state) {
    generator.GenerateNotes(
        OneBandSong(), Difficulty::Advanced, nullptr,
        [&](std::vector<NoteData> level) { tiles = level.size(); }, nullptr);
  }
  state.counters["tiles"] = static_cast<double>(tiles);
  state.counters["bytes"] = static_cast<double>(OneBandSong().size());
}
BENCHMARK(BM_MidiBytesToLevelOneBand)->Unit(benchmark::kMillisecond);

void BM_MidiRead(benchmark::State& state) {
  for (auto _ : state) {
    MidiFile::ReadResult r = MidiFile::Read(BigSong());
    // The result goes out of scope in each pass, so freeing the parsed file counts towards the
    // time.
    benchmark::DoNotOptimize(r.file);
  }
  // Asked for after the loop, so a first parse made by this call is not timed.
  state.counters["events"] = static_cast<double>(BigFile().EventCount());
}
BENCHMARK(BM_MidiRead)->Unit(benchmark::kMillisecond);

void BM_MidiParseNotesData(benchmark::State& state) {
  const MidiFile& file = BigFile();
  for (auto _ : state) {
    // A new object for each pass, so no pass starts with the notes of the one before.
    MidiData data;
    MidiParser::ParseNotesData(file, data);
    benchmark::DoNotOptimize(data.notesData);
  }
}
BENCHMARK(BM_MidiParseNotesData)->Unit(benchmark::kMillisecond);

void BM_MidiBuildLevel(benchmark::State& state) {
  const MidiFile& file = BigFile();
  const MidiNoteGenerator generator(ThreeSegments());
  for (auto _ : state) {
    // Starts from the file already read, which leaves the byte parsing out of this figure.
    std::vector<NoteData> level = generator.BuildLevel(file, Difficulty::Advanced);
    benchmark::DoNotOptimize(level);
  }
}
BENCHMARK(BM_MidiBuildLevel)->Unit(benchmark::kMillisecond);

}  // namespace
