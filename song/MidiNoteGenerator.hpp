// The tile generator: picks one difficulty band of a MIDI file, thins and pairs its notes and
// marks the song segments; also the converter for note lists that are already extracted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "song/INoteGenerator.hpp"
#include "song/MidiFile.hpp"
#include "song/SongSegments.hpp"
#include "song/Types.hpp"
#include "util/Result.hpp"

class ConfigSongDataItem;
struct GameConfigModel;

// What the generators read from the song being prepared and from the game configuration.
struct NoteGeneratorContext {
  int songId = 0;
  SongSegments segments;
  float audioDelayMidi = 0.1f;        // AUDIO_DELAY_MIDI
  float timeMaximumSkipNote = 0.01f;  // TIME_MAXIMUM_SKIP_NOTE
  bool banded = false;                // the catalogue marks the note file as banded

  static NoteGeneratorContext From(const ConfigSongDataItem& song, const GameConfigModel& config);
};

class MidiNoteGenerator : public INoteGenerator {
 public:
  // Notes longer than this many ticks make long tiles.
  static constexpr std::uint64_t kLongNoteTicks = 86;
  // Notes starting closer together than this are played together.
  static constexpr float kSimultaneousWindow = 0.005f;
  // How long a short tile keeps later notes away.
  static constexpr float kShortTileOccupancy = 0.1f;
  // The converter's minimum gap between kept tiles.
  static constexpr float kConverterMinimumGap = 0.1f;
  // The message of an empty or missing source.
  static constexpr const char* kEmptyMidiMessage = "MIDI file is empty";

  explicit MidiNoteGenerator(NoteGeneratorContext context = {});

  std::optional<std::string> GenerateNotes(std::span<const std::uint8_t> source,
                                           Difficulty difficulty,
                                           const ProgressCallback& OnProgress,
                                           const CompleteCallback& OnComplete,
                                           const ErrorCallback& OnError) override;

  // The level of one band of a note file, or why there is none (the reader's reason, an empty
  // file, or no playable note in the band). Ignored events are logged.
  Result<std::vector<NoteData>> MakeLevel(std::span<const std::uint8_t> source,
                                          Difficulty difficulty) const;

  // The same from a note file on disk; a file above MidiFile::kMaxFileBytes is refused before
  // it is read.
  Result<std::vector<NoteData>> MakeLevelFromFile(const std::filesystem::path& path,
                                                  Difficulty difficulty) const;

  // Logs the events the reader left out.
  static void LogIgnoredEvents(const MidiFile::ReadResult& read);
  static std::string NoPlayableNoteMessage(Difficulty difficulty);

  // The level of one band of a file already read; empty when no note is kept. Markers and
  // isLastNote are set on a non-empty result.
  std::vector<NoteData> BuildLevel(const MidiFile& file, Difficulty difficulty) const;
  // The same for any file: a band note file as it is, plain music arranged into bands first
  // (MidiArranger), so its tiles follow all its tempo changes.
  std::vector<NoteData> BuildLevelOfAnyFile(const MidiFile& file, Difficulty difficulty) const;

  // The band of a note number: the first inclusive range that holds it, Easy when none does.
  static Difficulty GetSuitableDifficulty(int note);
  static int GetIndexOfCouple(int index) { return ::GetIndexOfCouple(index); }

  // The converter of extracted note lists (parser output or analysed audio), in the given
  // order: 0.1 s minimum gap, every entry's own duration, nodeID numbered in creation order,
  // `audioLatency` added to every tile at the end, drops logged. The caller stores the result
  // in the gameplay data; an empty result is logged as an error.
  static std::vector<NoteData> ConvertNotePianoToTessaroNoteData(
      const std::vector<MidiNoteData>& listInput, const NoteGeneratorContext& context,
      float audioLatency);
  // The audio latency the converter adds: the float under KEY_AUDIO_LATENCY in the settings
  // store, or DEFAULT_AUDIO_LATENCY when the key is absent.
  static float ReadAudioLatencySetting(const GameConfigModel& config);

  // Reseeds the process's column picker (it starts seeded from the clock).
  static void SeedRandom(std::uint32_t seed);

  const NoteGeneratorContext& Context() const { return context_; }

 private:
  NoteGeneratorContext context_;
};
