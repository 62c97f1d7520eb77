// Fuzz target: any bytes through the MIDI reader, the note parser and the tile generator. Besides
// the sanitizers it checks what every level must satisfy, so a wrong rule shows up as a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "host/core/Log.hpp"
#include "song/MidiFile.hpp"
#include "song/MidiNoteGenerator.hpp"
#include "song/MidiParser.hpp"
#include "song/TilePlacement.hpp"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckLevel(const std::vector<NoteData>& level, int segments) {
  Require(!level.empty());
  for (std::size_t i = 0; i < level.size(); ++i) {
    const NoteData& t = level[i];
    Require(t.noteOrder == static_cast<int>(i));
    Require(t.stringIndex >= 0 && t.stringIndex <= 3);
    Require(t.indexTrack >= 1 && t.indexTrack <= segments);
    Require(t.duration >= 0.0f);
    Require(t.isLastNote == (i + 1 == level.size()));
    Require(t.type != NoteDataType::Slash && t.type != NoteDataType::Shake);
    if (i > 0) Require(t.timeAppear > level[i - 1].timeAppear);  // kept tiles never go back
  }
  Require(level.back().noteEvent == 2 * segments);
  if (level.size() > 1) Require(level.front().noteEvent == 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  host::Log::SetLevel(host::LogLevel::Error);
  MidiNoteGenerator::SeedRandom(7);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);

  MidiFile::ReadResult read = MidiFile::Read(bytes);
  Require(read.file.has_value() == read.error.empty());
  if (read) {
    const std::vector<MidiEvent> combined = read.file->CombinedTrack();
    Require(combined.size() == read.file->EventCount());
    for (std::size_t i = 1; i < combined.size(); ++i) {
      Require(combined[i - 1].absoluteTick <= combined[i].absoluteTick);
      // Equal ticks keep track order.
      if (combined[i - 1].absoluteTick == combined[i].absoluteTick) {
        Require(combined[i - 1].track <= combined[i].track);
      }
    }
    std::size_t notes = 0;
    for (const MidiEvent& e : combined) notes += e.IsNote() ? 1 : 0;
    Require(read.file->CombinedNoteTrack().size() == notes);
    Require(read.ignoredEvents >= read.warnings.size());
    Require(read.warnings.size() <= MidiFile::ReadResult::kMaxWarnings);
  }

  MidiData parsed;
  std::string error;
  const int status = MidiParser::ParseNotesData(bytes, parsed, nullptr, &error);
  Require((status == 0) == static_cast<bool>(read));
  for (const auto& [track, notes] : parsed.notesData) {
    for (const MidiNoteData& n : notes) Require(n.duration >= 0.0f && n.durationInTick >= 0);
  }

  NoteGeneratorContext context;
  context.segments = SongSegments({0.0f, 2.0f, 4.0f}, {1.0f, 1.25f});
  MidiNoteGenerator generator(context);
  for (int band = 0; band < 5; ++band) {
    bool completed = false;
    bool failed = false;
    const auto returned = generator.GenerateNotes(
        bytes, static_cast<Difficulty>(band), nullptr,
        [&](std::vector<NoteData> level) {
          completed = true;
          CheckLevel(level, context.segments.Count());
        },
        [&](const std::string&) { failed = true; });
    // Exactly one outcome: a reader error, a level, or an error callback.
    Require(static_cast<int>(returned.has_value()) + completed + failed == 1);
    Require(returned.has_value() == (size > 0 && !read));
    // The result-shaped entry agrees, and a failure always has a reason.
    const Result<std::vector<NoteData>> level =
        generator.MakeLevel(bytes, static_cast<Difficulty>(band));
    Require(static_cast<bool>(level) == completed);
    Require(level || !level.Error().empty());
    // Whatever the file, the placed level keeps its rows clear within the readable maximum.
    if (level) {
      std::vector<NoteData> tiles = *level;
      const TilePlacement::Outcome placed = TilePlacement::Place(tiles, 1000.0f, 1);
      Require(!tiles.empty());
      Require(placed.distancePerSecond <= TilePlacement::kMaxReadableDistance);
      Require(TilePlacement::Holds(tiles, placed.distancePerSecond));
    }
  }
  return 0;
}
