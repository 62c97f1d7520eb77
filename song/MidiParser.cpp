// Note pairing per track: each note-off closes the latest pending note-on of its pitch.
#include "song/MidiParser.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "host/core/Log.hpp"

// The division must not be 0. With 500000 and 480 this is 0.5 / 480, about 0.00104 s per tick.
// BuildLevel uses it too, so both time notes alike.
float MidiParser::SecondsPerTick(std::uint32_t microsecondsPerQuarterNote, int division) {
  return (static_cast<float>(microsecondsPerQuarterNote) / 1000000.0f) /
         static_cast<float>(division);
}

MidiNoteData MidiParser::MakeNote(const MidiEvent& on, const MidiEvent& off, float secondsPerTick) {
  // The subtraction is unsigned, so the note-off must not lie before the note-on.
  const float ticks = static_cast<float>(off.absoluteTick - on.absoluteTick);
  MidiNoteData note;
  note.timeAppear = secondsPerTick * static_cast<float>(on.absoluteTick);
  note.nodeID = on.data1;
  // Ticks beyond int range only come from absurd files; keep the value defined.
  note.durationInTick =
      ticks >= 2147483648.0f ? std::numeric_limits<int>::max() : static_cast<int>(ticks);
  note.tickAppear = static_cast<int>(static_cast<std::uint32_t>(on.absoluteTick));
  note.duration = ticks > 0.0f ? secondsPerTick * ticks : 0.0f;
  // Scales velocity to 0 to 1: 127 gives 1.0 and 64 about 0.504.
  note.volume = static_cast<float>(on.data2) / 127.0f;
  return note;
}

int MidiParser::ParseNotesData(std::span<const std::uint8_t> midiData, MidiData& levelData,
                               const std::vector<int>* tracksToParse, std::string* error) {
  MidiFile::ReadResult read = MidiFile::Read(midiData);
  // On failure levelData is left untouched; error may be null.
  if (!read) {
    if (error) *error = read.error;
    return -1;
  }
  for (const std::string& text : read.warnings) host::Log::Warning("MIDI file: " + text);
  return ParseNotesData(*read.file, levelData, tracksToParse);
}

int MidiParser::ParseNotesData(const MidiFile& file, MidiData& levelData,
                               const std::vector<int>* tracksToParse) {
  // Works on a copy, so the file keeps its own tempo state.
  MidiTempo tempo = file.tempo;
  const std::vector<MidiEvent> signatures = file.EventsOfKind(MidiMetaKind::TimeSignature);
  // Has to come before the tempo: setting the tempo computes the beats per minute with the
  // exponent stored at that moment. For 6/8 the exponent is 3.
  tempo.SetDenominatorExponent(signatures.empty() ? 2 : signatures.front().timeSignature[1]);
  const std::vector<MidiEvent> tempos = file.EventsOfKind(MidiMetaKind::SetTempo);
  if (!tempos.empty())
    tempo.SetMicrosecondsPerQuarterNote(tempos.front().microsecondsPerQuarterNote);

  // A nonsense time signature can push the value past float range, where a plain cast is
  // undefined; it reads as infinity instead.
  const double bpm = tempo.BeatsPerMinute();
  levelData.beatsPerMinute = bpm > std::numeric_limits<float>::max()
                                 ? std::numeric_limits<float>::infinity()
                                 : static_cast<float>(bpm);
  levelData.denominator = tempo.DenominatorExponent();
  levelData.deltaTickPerQuarterNote = static_cast<float>(file.Division());
  levelData.notesData.clear();

  const float secondsPerTick = SecondsPerTick(tempo.MicrosecondsPerQuarterNote(), file.Division());
  const auto& tracks = file.Tracks();
  std::array<std::vector<const MidiEvent*>, 128> pending;
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    const int index = static_cast<int>(i);
    // A null list means every track, an empty list none. Listed numbers that the file does not
    // have are passed over.
    if (tracksToParse != nullptr &&
        std::find(tracksToParse->begin(), tracksToParse->end(), index) == tracksToParse->end()) {
      continue;
    }
    // A note-on left open in one track must not be closed by a note-off of the next.
    for (auto& stack : pending) stack.clear();
    std::vector<MidiNoteData> notes;
    notes.reserve(100);
    for (const MidiEvent& e : tracks[i]) {
      if (e.IsNoteOn()) {
        pending[e.data1].push_back(&e);
      } else if (e.IsNoteOff()) {
        auto& stack = pending[e.data1];
        if (stack.empty()) continue;  // a note-off with nothing to close
        // For one pitch with note-ons at ticks 0 and 10 and note-offs at 20 and 30, this gives 10
        // to 20 first, then 0 to 30. Notes are thus stored by their end, not their start.
        const MidiEvent* on = stack.back();
        stack.pop_back();
        notes.push_back(MakeNote(*on, e, secondsPerTick));
      }
    }
    // Keyed by the track's number in the file, even when only some are read. A track without
    // finished notes gets an empty list.
    levelData.notesData[index] = std::move(notes);
  }
  return 0;
}
