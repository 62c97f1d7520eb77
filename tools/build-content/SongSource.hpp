// Reader of our song notation: header, voices, sections of notes and the play order.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// Positions and lengths inside a section are in units of 1/480 quarter note, so every
// written rhythm (dots, triplets, 32nds) is a whole number.
constexpr int kUnitsPerQuarter = 480;

struct SourceNote {
  int start = 0;             // units from the section start
  int length = 0;            // written length in units
  int sounding = 0;          // sounding length in units (shorter for staccato)
  std::vector<int> pitches;  // MIDI note numbers, empty for a rest
  int velocity = 80;
  int line = 0;  // source line, for messages
};

struct SourceVoice {
  std::string name;
  std::vector<SourceNote> notes;
  int length = 0;  // total units
};

struct SourceSection {
  std::string name;
  std::optional<double> tempo;  // quarter notes per minute; the song tempo when absent
  std::vector<SourceVoice> voices;
  int length = 0;
};

// One entry of the play order: a section, optionally at its own tempo, or a tempo ramp
// from `tempoFrom` at its start to `tempoTo` at its end.
struct PlayItem {
  std::string section;
  std::optional<double> tempoFrom;
  std::optional<double> tempoTo;
};

struct VoiceSetup {
  int program = 0;   // General MIDI program (0 = acoustic grand piano)
  int velocity = 0;  // starting velocity; 0 picks the default for the voice's role
};

struct SongSource {
  std::string path;
  std::map<std::string, std::string> header;  // every "key: value" line before the sections
  int beatsPerBar = 4;                        // time signature numerator
  int beatUnit = 4;                           // time signature denominator
  double tempo = 120.0;
  std::map<std::string, VoiceSetup> voiceSetup;
  std::vector<SourceSection> sections;
  // The play order split into game segments (one inner list per segment).
  std::vector<std::vector<PlayItem>> segments;

  int BarUnits() const { return beatsPerBar * kUnitsPerQuarter * 4 / beatUnit; }
  const SourceSection* FindSection(const std::string& name) const;
  std::string Get(const std::string& key, const std::string& fallback = {}) const;
};

// Parses one source text; on failure returns nothing and fills `error` with "path:line: why".
std::optional<SongSource> ParseSongSource(const std::string& text, const std::string& path,
                                          std::string* error);
