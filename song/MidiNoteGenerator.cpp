// Tile generation rules: band filter, thinning against the last two tiles, pairing, columns,
// long tiles and segment markers.
#include "song/MidiNoteGenerator.hpp"

#include <array>
#include <bitset>
#include <chrono>
#include <cmath>
#include <random>
#include <system_error>

#include "host/core/AtomicFile.hpp"
#include "host/core/Log.hpp"
#include "host/core/Settings.hpp"
#include "host/core/Singleton.hpp"
#include "song/MidiArranger.hpp"
#include "song/MidiParser.hpp"
#include "startup/ConfigSongDataItem.hpp"
#include "startup/GameConfigModel.hpp"

namespace {

// Inclusive note ranges of the bands SuperEasy .. SuperHard.
constexpr std::array<std::uint8_t, 5> kLowestNotes{60, 72, 84, 96, 120};
// Read by index together with kLowestNotes. Pitches between the bands, such as 65 to 71, belong to
// none of them.
constexpr std::array<std::uint8_t, 5> kHighestNotes{64, 76, 88, 102, 124};

// Songs whose simultaneous notes never become paired tiles.
bool IsNoPairingSong(int songId) {
  return songId == 5 || songId == 8;
}

// The column picker's generator, owned like every other piece of process state so a process
// reset starts it afresh.
struct LevelRandom : host::Singleton<LevelRandom> {
  // Seeded from the clock, so columns differ between runs unless SeedRandom is called.
  std::mt19937 engine{
      static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
};

std::mt19937& Random() {
  return LevelRandom::Instance().engine;
}

bool IsPlayableType(NoteDataType type) {
  return type == NoteDataType::Single || type == NoteDataType::Multi ||
         type == NoteDataType::Dual_Single || type == NoteDataType::Dual_Multi;
}

// A column away from the reference tile and its partner, so the next tap moves the hand.
int PickColumn(const NoteData* reference) {
  // The reference rules out at most two of the four columns, its own and its partner's. Without a
  // reference, or with one of a type that is not playable, all four stay open.
  std::array<int, 4> columns{};
  int count = 0;
  for (int c = 0; c < 4; ++c) {
    if (reference != nullptr && IsPlayableType(reference->type) &&
        (c == reference->stringIndex || c == GetIndexOfCouple(reference->stringIndex))) {
      continue;
    }
    columns[count++] = c;
  }
  // The distribution below needs an upper bound of at least 0, so an empty choice falls back to
  // all columns.
  if (count == 0) {
    columns = {0, 1, 2, 3};
    count = 4;
  }
  std::uniform_int_distribution<int> pick(0, count - 1);
  return columns[pick(Random())];
}

// Only Keep leads to a new tile. The other verdicts drop the candidate, and Merged also moves the
// caller's reference for the next column.
enum class Verdict { Keep, Merged, TooClose, Overlaps };

struct Check {
  Verdict verdict = Verdict::Keep;
  // An index and not a pointer, so it stays valid when the tile list grows; -1 with Keep.
  int tile = -1;  // the tile that decided, for Merged and the drops
};

// Checks a candidate starting at t against the two most recent tiles, newest first. A
// candidate that starts together with a tile turns that tile into a paired one (when pairing).
Check CheckCandidate(std::vector<NoteData>& tiles, float t, float minimumGap, bool pairing) {
  const int count = static_cast<int>(tiles.size());
  // The newest tile decides first; the one before it is looked at only when the newest raises no
  // objection.
  for (int k = 0; k < 2 && k < count; ++k) {
    const int index = count - 1 - k;
    NoteData& tile = tiles[index];
    // Absolute, because BuildLevel offers notes in the order they end: a held note can arrive
    // after a shorter one that started later.
    const float gap = std::fabs(tile.timeAppear - t);
    // Tested before the minimum gap, or notes of one chord would be dropped as too close and never
    // pair.
    if (gap < MidiNoteGenerator::kSimultaneousWindow) {
      // Without pairing the second note is still merged away, but the tile keeps its type. A third
      // simultaneous note finds a dual tile and changes nothing more.
      if (pairing) {
        if (tile.type == NoteDataType::Single) tile.type = NoteDataType::Dual_Single;
        if (tile.type == NoteDataType::Multi) tile.type = NoteDataType::Dual_Multi;
      }
      return {Verdict::Merged, index};
    }
    if (gap < minimumGap) return {Verdict::TooClose, index};
    const float occupied =
        tile.duration > 0.0f ? tile.duration : MidiNoteGenerator::kShortTileOccupancy;
    // A long tile at 2.0 s lasting 0.5 s blocks starts before 2.5 s; a start at exactly 2.5 s
    // passes this test. A held note from 1.0 s that arrives after a tile at 2.0 s is dropped here
    // if the gap test let it through, which keeps the tiles in order of time.
    if (tile.timeAppear + occupied > t) return {Verdict::Overlaps, index};
  }
  return {};
}

}  // namespace

NoteGeneratorContext NoteGeneratorContext::From(const ConfigSongDataItem& song,
                                                const GameConfigModel& config) {
  NoteGeneratorContext context;
  context.songId = song.id;
  context.segments = SongSegments::FromSong(song);
  context.audioDelayMidi = config.AUDIO_DELAY_MIDI;
  // Used by BuildLevel as the smallest gap in seconds between a new tile and the two before it.
  context.timeMaximumSkipNote = config.TIME_MAXIMUM_SKIP_NOTE;
  context.banded = song.banded;
  return context;
}

MidiNoteGenerator::MidiNoteGenerator(NoteGeneratorContext context) : context_(std::move(context)) {}

// The engine is shared by the whole process, so a level made in between advances the sequence. To
// repeat a level's columns, seed directly before making it.
void MidiNoteGenerator::SeedRandom(std::uint32_t seed) {
  Random().seed(seed);
}

Difficulty MidiNoteGenerator::GetSuitableDifficulty(int note) {
  for (std::size_t band = 0; band < kLowestNotes.size(); ++band) {
    if (note >= kLowestNotes[band] && note <= kHighestNotes[band]) {
      // The cast needs Difficulty to count from 0 in the same order as the band arrays: note 74
      // falls in the second range and gives value 1.
      return static_cast<Difficulty>(band);
    }
  }
  // A pitch outside the five ranges counts as Easy, so when a file holds such notes they join the
  // Easy level.
  return Difficulty::Easy;
}

std::optional<std::string> MidiNoteGenerator::GenerateNotes(std::span<const std::uint8_t> source,
                                                            Difficulty difficulty,
                                                            const ProgressCallback& OnProgress,
                                                            const CompleteCallback& OnComplete,
                                                            const ErrorCallback& OnError) {
  // Empty input goes to OnError, while content that fails to parse is returned as text; checking
  // first keeps the two apart.
  if (source.empty()) {
    host::Log::Warning("Trying to parse note data from empty MIDI content, stopping progress...");
    if (OnError) OnError(kEmptyMidiMessage);
    return std::nullopt;
  }
  MidiFile::ReadResult read = MidiFile::Read(source);
  if (!read) return read.error;
  LogIgnoredEvents(read);

  std::vector<NoteData> tiles = BuildLevelOfAnyFile(*read.file, difficulty);
  if (tiles.empty()) {
    const std::string message = NoPlayableNoteMessage(difficulty);
    host::Log::Warning(message);
    if (OnError) OnError(message);
    return std::nullopt;
  }
  // Progress is reported once, with the finished list. It must come before OnComplete, which takes
  // the list away by move.
  if (OnProgress) OnProgress(1.0f, tiles);
  if (OnComplete) OnComplete(std::move(tiles));
  return std::nullopt;
}

// Takes the same steps as GenerateNotes, but all three failures (empty, unreadable, no playable
// note) come back as a failed Result. A change to the steps belongs in both.
Result<std::vector<NoteData>> MidiNoteGenerator::MakeLevel(std::span<const std::uint8_t> source,
                                                           Difficulty difficulty) const {
  using LevelResult = Result<std::vector<NoteData>>;
  if (source.empty()) return LevelResult::Fail(kEmptyMidiMessage);
  MidiFile::ReadResult read = MidiFile::Read(source);
  if (!read) return LevelResult::Fail(read.error);
  LogIgnoredEvents(read);
  std::vector<NoteData> tiles = BuildLevelOfAnyFile(*read.file, difficulty);
  if (tiles.empty()) return LevelResult::Fail(NoPlayableNoteMessage(difficulty));
  return LevelResult::Ok(std::move(tiles));
}

Result<std::vector<NoteData>> MidiNoteGenerator::MakeLevelFromFile(
    const std::filesystem::path& path, Difficulty difficulty) const {
  using LevelResult = Result<std::vector<NoteData>>;
  std::error_code ec;
  // The size is checked before reading, so an oversized file is never loaded into memory. The
  // error_code overload reports a missing file without throwing.
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return LevelResult::Fail("the note file cannot be read: " + ec.message());
  if (size > MidiFile::kMaxFileBytes) {
    return LevelResult::Fail("the note file is " + std::to_string(size) +
                             " bytes; a note file may have " +
                             std::to_string(MidiFile::kMaxFileBytes) + " bytes (16 MB) at most");
  }
  const std::optional<std::string> bytes = host::ReadWholeFile(path);
  if (!bytes) return LevelResult::Fail("the note file cannot be read");
  // The span only borrows from bytes, which lives until MakeLevel has returned its own list. An
  // empty file ends there as the empty-content error.
  return MakeLevel(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()),
                   difficulty);
}

std::string MidiNoteGenerator::NoPlayableNoteMessage(Difficulty difficulty) {
  return std::string("The MIDI file has no playable note for difficulty ") + ToString(difficulty);
}

void MidiNoteGenerator::LogIgnoredEvents(const MidiFile::ReadResult& read) {
  for (const std::string& text : read.warnings) host::Log::Warning("MIDI file: " + text);
  // The reader caps the texts but counts every event left out: 12 ignored events with 8 texts log
  // "4 more".
  if (read.ignoredEvents > read.warnings.size()) {
    host::Log::Warning("MIDI file: " + std::to_string(read.ignoredEvents - read.warnings.size()) +
                       " more unusable events are ignored");
  }
}

// Walks the band's notes in merged tick order and makes a tile when a note ends, since only then
// its length is known. Each finished note is checked against the last two tiles, then placed in
// its segment and given a column.
std::vector<NoteData> MidiNoteGenerator::BuildLevel(const MidiFile& file,
                                                    Difficulty difficulty) const {
  const std::vector<MidiEvent> tempos = file.EventsOfKind(MidiMetaKind::SetTempo);
  // The first Set Tempo in track order times the whole file; without one the MIDI default of
  // 500000 µs applies.
  const std::uint32_t mpqn = tempos.empty() ? 500000u : tempos.front().microsecondsPerQuarterNote;
  const float secondsPerTick = MidiParser::SecondsPerTick(mpqn, file.Division());
  const bool pairing = !IsNoPairingSong(context_.songId);

  // A note's band depends on its pitch alone and notes pair within one pitch, so the other
  // bands' notes can be left out before the walk without changing a single tile.
  std::bitset<128> pitches;
  for (int note = 0; note < 128; ++note) pitches[note] = GetSuitableDifficulty(note) == difficulty;
  // Pending note-ons point into the file's own tracks: the events are walked where they were
  // read, never copied.
  std::size_t noteOns = 0;
  // Each tile needs its own note-on, so this count is an upper bound and the list never has to
  // grow during the walk.
  for (const auto& track : file.Tracks()) {
    for (const MidiEvent& e : track) noteOns += e.IsNoteOn() && pitches.test(e.data1) ? 1 : 0;
  }
  // Indexed by pitch alone, so a note-off closes the newest open note of its pitch even from
  // another track or channel.
  std::array<std::vector<const MidiEvent*>, 128> pending;
  std::vector<NoteData> tiles;
  tiles.reserve(noteOns);
  // Index of the tile the next column must avoid: the last one made or merged into, -1 before the
  // first.
  int reference = -1;

  file.VisitCombinedNotes(pitches, [&](const MidiEvent& e) {
    if (e.IsNoteOn()) {
      pending[e.data1].push_back(&e);
      return;
    }
    auto& stack = pending[e.data1];
    if (stack.empty()) return;  // a note-off with nothing to close
    const MidiEvent& on = *stack.back();
    stack.pop_back();

    const int note = on.data1;
    const std::uint64_t ticks = e.absoluteTick - on.absoluteTick;
    // The limit is in ticks, so whether a tile is long does not depend on the tempo. A note of
    // exactly kLongNoteTicks is still short, and a short tile is marked by length 0.
    const float length = ticks > kLongNoteTicks ? secondsPerTick * static_cast<float>(ticks) : 0.0f;
    // A positive delay moves tiles earlier, so a note near the start of the file can get a
    // negative time.
    const float t = secondsPerTick * static_cast<float>(on.absoluteTick) - context_.audioDelayMidi;

    const Check check = CheckCandidate(tiles, t, context_.timeMaximumSkipNote, pairing);
    // The tile that absorbed the note may be the older of the two checked; the next column then
    // avoids that one.
    if (check.verdict == Verdict::Merged) reference = check.tile;
    if (check.verdict != Verdict::Keep) return;

    NoteData tile;
    tile.duration = length;
    tile.nodeID = note;
    tile.type = length > 0.0f ? NoteDataType::Multi : NoteDataType::Single;
    tile.timeAppear = t;
    context_.segments.Place(tile, t);
    tile.stringIndex = PickColumn(reference >= 0 ? &tiles[reference] : nullptr);
    // Equals the index the tile gets from push_back, which lets it serve as the next reference.
    tile.noteOrder = static_cast<int>(tiles.size());
    tiles.push_back(tile);
    reference = tile.noteOrder;
  });

  // back() needs at least one tile. The last tile and the markers are known only after the walk.
  if (!tiles.empty()) {
    tiles.back().isLastNote = true;
    SongSegments::SetSegmentMarkers(tiles, context_.segments.Count());
  }
  return tiles;
}

std::vector<NoteData> MidiNoteGenerator::BuildLevelOfAnyFile(const MidiFile& file,
                                                             Difficulty difficulty) const {
  // The banded flag of the song is taken at its word and spares the scan; such a file is read as
  // bands even with notes outside them.
  if (context_.banded || MidiArranger::IsBanded(file)) return BuildLevel(file, difficulty);
  const std::vector<std::uint8_t> bands =
      MidiArranger::BandFile(file, !IsNoPairingSong(context_.songId));
  // The arranged bands go through the same reader and BuildLevel as a band file, so the tile rules
  // exist once. The result must outlive BuildLevel, whose pending notes point into it.
  const MidiFile::ReadResult read = MidiFile::Read(bands);
  if (!read) {
    host::Log::Error("The arranged bands cannot be read back: " + read.error);
    // An empty list makes the callers report that there is no playable note; the real cause is
    // only in the log.
    return {};
  }
  host::Log::Info(std::string("The MIDI file holds no bands: arranged, band ") +
                  ToString(difficulty));
  return BuildLevel(*read.file, difficulty);
}

// Makes tiles from a list already timed in seconds, in the order given. It shares the checks and
// columns of BuildLevel but uses only the song id and segments of the context, with its own fixed
// minimum gap.
std::vector<NoteData> MidiNoteGenerator::ConvertNotePianoToTessaroNoteData(
    const std::vector<MidiNoteData>& listInput, const NoteGeneratorContext& context,
    float audioLatency) {
  const bool pairing = !IsNoPairingSong(context.songId);
  std::vector<NoteData> tiles;
  tiles.reserve(listInput.size());
  int reference = -1;

  for (const MidiNoteData& entry : listInput) {
    const float t = entry.timeAppear;
    const float length = entry.duration;
    const Check check = CheckCandidate(tiles, t, kConverterMinimumGap, pairing);
    switch (check.verdict) {
      case Verdict::Merged:
        reference = check.tile;
        // Inside the switch, continue skips to the next entry, while the break of Keep leaves only
        // the switch and goes on to build the tile.
        continue;
      case Verdict::TooClose:
        host::Log::Error("Too close");
        continue;
      case Verdict::Overlaps:
        host::Log::Error(tiles[check.tile].duration > 0.0f ? "a long note is going on"
                                                           : "too close");
        continue;
      case Verdict::Keep:
        break;
    }
    NoteData tile;
    tile.duration = length;
    // Here the id is the tile's position in the list, whereas BuildLevel stores the pitch.
    tile.nodeID = static_cast<int>(tiles.size());
    tile.type = length > 0.0f ? NoteDataType::Multi : NoteDataType::Single;
    tile.timeAppear = t;
    context.segments.Place(tile, t);  // before the latency shift
    tile.stringIndex = PickColumn(reference >= 0 ? &tiles[reference] : nullptr);
    tile.noteOrder = static_cast<int>(tiles.size());
    tiles.push_back(tile);
    reference = tile.noteOrder;
  }

  if (tiles.empty()) {
    host::Log::Error("No tiles were made from the note list of " +
                     std::to_string(listInput.size()) + " notes");
    return tiles;
  }
  // Shifted only after the loop, so the checks and the segment placement work on the unshifted
  // times.
  for (NoteData& tile : tiles) tile.timeAppear += audioLatency;
  SongSegments::SetSegmentMarkers(tiles, context.segments.Count());
  return tiles;
}

// The config supplies both the settings key and the default passed along with it.
float MidiNoteGenerator::ReadAudioLatencySetting(const GameConfigModel& config) {
  return host::Settings::GetFloat(config.KEY_AUDIO_LATENCY, config.DEFAULT_AUDIO_LATENCY);
}
