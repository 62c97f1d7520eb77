// Reader of our song notation (the format is described in content/README.md).
#include "tools/build-content/SongSource.hpp"

#include <cctype>
#include <sstream>
#include <stdexcept>

namespace {

// Parses the text notation of a song into a SongSource: header values, sections with a note list
// per voice, and the play order cut into segments. ParseSongSource walks the lines and sorts them
// into header, section, voice and play lines; voice text goes to a VoiceReader, which remembers
// its place between lines. The helpers throw ParseError, and ParseSongSource turns the first one
// into a message with path and line. Order in the text matters: time signature and voice settings
// are taken when a voice first appears in a section, and a play line can name just the sections
// above it.
struct ParseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string Trim(const std::string& s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Splits at white space outside brackets, so "[c4 e4]q d4" gives two tokens, the chord with its
// duration and the note.
std::vector<std::string> Tokens(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  int depth = 0;  // spaces inside [chords] belong to the token
  for (char c : s) {
    if (c == '[') ++depth;
    if (c == ']') --depth;
    if (std::isspace(static_cast<unsigned char>(c)) && depth <= 0) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

double ParseNumber(const std::string& s) {
  size_t used = 0;
  double v = 0;
  try {
    v = std::stod(s, &used);
  } catch (const std::exception&) {
    throw ParseError("not a number: '" + s + "'");
  }
  // stod stops at the first character it can't use, so "12x" would pass as 12 without this check
  // on the number of characters used.
  if (used != s.size()) throw ParseError("not a number: '" + s + "'");
  return v;
}

// "c#4" -> 61; middle C is c4.
int ParsePitch(const std::string& s) {
  // Semitones above c, indexed from 'a'. Octaves start at c, so a and b are the highest notes of
  // their octave: a4 is 69, nine above c4.
  static const int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  if (s.empty() || s[0] < 'a' || s[0] > 'g') throw ParseError("bad pitch '" + s + "'");
  int pitch = kSemis[s[0] - 'a'];
  size_t i = 1;
  while (i < s.size() && (s[i] == '#' || s[i] == 'b')) {
    pitch += s[i] == '#' ? 1 : -1;
    ++i;
  }
  // Exactly one octave digit must follow the accidentals and end the token, which limits octaves
  // to 0 to 9.
  if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i])) || i + 1 != s.size())
    throw ParseError("bad pitch '" + s + "'");
  int octave = s[i] - '0';
  // c4 gives (4 + 1) * 12 + 0 = 60. The highest natural that passes the range check is g9 at 127;
  // a9 would be 129.
  int midi = (octave + 1) * 12 + pitch;
  if (midi < 0 || midi > 127) throw ParseError("pitch out of range '" + s + "'");
  return midi;
}

int DynamicVelocity(const std::string& d) {
  static const std::map<std::string, int> kLevels = {{"pp", 40}, {"p", 52}, {"mp", 64},
                                                     {"mf", 76}, {"f", 90}, {"ff", 104}};
  auto it = kLevels.find(d);
  if (it == kLevels.end()) throw ParseError("unknown dynamic '!" + d + "'");
  return it->second;
}

// Reads one voice within one section. Position, last duration, velocity, open groups and a pending
// tie carry over from one Read to the next, so a voice can be spread over several lines and a line
// break has no musical meaning.
class VoiceReader {
 public:
  VoiceReader(int barUnits, int velocity) : barUnits_(barUnits), velocity_(velocity) {}

  void Read(const std::string& text, int line) {
    line_ = line;
    for (const std::string& tok : Tokens(text)) {
      // Only a token that starts with '#' is a comment; the sharp in "c#4" stands later in its
      // token.
      if (tok[0] == '#') break;  // comment to the end of the line
      Token(tok);
    }
  }

  // Hands over the notes by moving them out, so the reader is spent afterwards. Groups and ties
  // can't reach into the next section.
  SourceVoice Finish(const std::string& name) {
    if (!groups_.empty()) throw ParseError("voice " + name + ": unclosed '('");
    if (tiePending_) throw ParseError("voice " + name + ": tie at the end of the section");
    SourceVoice v;
    v.name = name;
    v.notes = std::move(notes_);
    v.length = pos_;
    return v;
  }

 private:
  void Token(const std::string& tok) {
    if (tok == "|") {
      // Measures from the previous bar line: in 3/4 a bar must hold 3 * 480 = 1440 units.
      if (pos_ - barStart_ != barUnits_) {
        std::ostringstream m;
        m << "bar of " << (pos_ - barStart_) << " units, expected " << barUnits_;
        throw ParseError(m.str());
      }
      barStart_ = pos_;
      return;
    }
    if (tok[0] == '!') {
      velocity_ = DynamicVelocity(tok.substr(1));
      return;
    }
    if (tok == "(") {
      // The three stacks grow and shrink together: first note index, start position, and the bar
      // line in force when the group opened. Groups may nest.
      groups_.push_back(notes_.size());
      groupPos_.push_back(pos_);
      barStartAtGroup_.push_back(barStart_);
      return;
    }
    if (tok[0] == ')') {
      if (groups_.empty()) throw ParseError("')' without '('");
      std::string count = tok.substr(1);
      if (count.size() < 2 || (count[0] != '*' && count[0] != 'x'))
        throw ParseError("write a group end as ')*N'");
      // N is the total number of times the group sounds, so ")*1" adds no copy.
      int times = static_cast<int>(ParseNumber(count.substr(1)));
      if (times < 1 || times > 64) throw ParseError("bad repeat count");
      size_t first = groups_.back();
      int start = groupPos_.back();
      groups_.pop_back();
      groupPos_.pop_back();
      // Copied out first, because the loop appends to notes_, which may move its storage.
      std::vector<SourceNote> body(notes_.begin() + static_cast<long>(first), notes_.end());
      int span = pos_ - start;
      for (int k = 1; k < times; ++k) {
        for (SourceNote n : body) {
          // Copy k is shifted by k spans. A group of 960 units from position 0 with "*3" gets
          // copies at 960 and 1920, and the position ends at 2880.
          n.start += span * k;
          notes_.push_back(n);
        }
      }
      pos_ += span * (times - 1);
      // Bar lines inside the group were checked once; a group holding bar lines must be whole
      // bars so that every copy keeps the bar grid.
      if (barStart_ > start) {
        if ((start - barStartAtGroup_.back()) % barUnits_ != 0 || span % barUnits_ != 0)
          throw ParseError("a repeated group with bar lines must hold whole bars");
        // Moves by the same amount as pos_, so the distance since the last bar line is the same
        // after the copies as before them.
        barStart_ += span * (times - 1);
      }
      barStartAtGroup_.pop_back();
      return;
    }
    Note(tok);
  }

  void Note(std::string tok) {
    bool tie = false;
    bool staccato = false;
    // Tie and staccato marks close the token and may come in either order.
    while (!tok.empty() && (tok.back() == '~' || tok.back() == '\'')) {
      if (tok.back() == '~') tie = true;
      if (tok.back() == '\'') staccato = true;
      tok.pop_back();
    }
    std::vector<int> pitches;
    std::string dur;
    if (tok[0] == '[') {
      size_t close = tok.find(']');
      if (close == std::string::npos) throw ParseError("unclosed chord '" + tok + "'");
      for (const std::string& p : Tokens(tok.substr(1, close - 1)))
        pitches.push_back(ParsePitch(p));
      if (pitches.empty()) throw ParseError("empty chord");
      dur = tok.substr(close + 1);
    } else if (tok[0] == 'r') {
      dur = tok.substr(1);
    } else {
      // pitch letter, accidentals, octave digit; the rest is the duration
      size_t i = 1;
      while (i < tok.size() && (tok[i] == '#' || tok[i] == 'b')) ++i;
      // One digit at most is taken as the octave, so in "c4e3" the 3 stays with the duration and
      // makes an eighth triplet.
      if (i < tok.size() && std::isdigit(static_cast<unsigned char>(tok[i]))) ++i;
      pitches.push_back(ParsePitch(tok.substr(0, i)));
      dur = tok.substr(i);
    }
    // A written duration holds for the following notes and rests until another is given. A new
    // section starts with a new reader, so its first note in each voice must state one.
    if (!dur.empty()) length_ = ParseDuration(dur);
    if (length_ <= 0) throw ParseError("note without a duration '" + tok + "'");

    // The note after a tie adds no attack: it lengthens the previous entry, which keeps its start
    // and velocity. The pitches must match in the same order.
    if (tiePending_) {
      SourceNote& prev = notes_.back();
      if (prev.pitches != pitches) throw ParseError("tie between different pitches");
      prev.length += length_;
      // Staccato shortens just the tied-on part: a quarter tied to a staccato quarter is 960 long
      // and sounds for 960 - 240 = 720.
      prev.sounding = staccato ? prev.length - length_ / 2 : prev.length;
    } else {
      SourceNote n;
      n.start = pos_;
      n.length = length_;
      n.sounding = staccato ? length_ / 2 : length_;
      n.pitches = pitches;
      n.velocity = velocity_;
      n.line = line_;
      notes_.push_back(n);
    }
    // A rest can't start a tie; its mark is dropped here.
    tiePending_ = tie && !pitches.empty();
    pos_ += length_;
  }

  static int ParseDuration(const std::string& d) {
    int base = 0;
    switch (d[0]) {
      case 'w':
        base = 4 * kUnitsPerQuarter;
        break;
      case 'h':
        base = 2 * kUnitsPerQuarter;
        break;
      case 'q':
        base = kUnitsPerQuarter;
        break;
      case 'e':
        base = kUnitsPerQuarter / 2;
        break;
      case 's':
        base = kUnitsPerQuarter / 4;
        break;
      case 't':
        base = kUnitsPerQuarter / 8;
        break;
      default:
        throw ParseError("bad duration '" + d + "'");
    }
    int len = base;
    size_t i = 1;
    // Each dot adds half of what the one before added: "q" is 480, "q." 720 and "q.." 840.
    int add = base / 2;
    while (i < d.size() && d[i] == '.') {
      len += add;
      add /= 2;
      ++i;
    }
    if (i < d.size() && d[i] == '3') {
      // Three triplet notes take the time of two plain ones: "q3" is 480 * 2 / 3 = 320. Dots are
      // applied first.
      len = len * 2 / 3;
      ++i;
    }
    if (i != d.size()) throw ParseError("bad duration '" + d + "'");
    return len;
  }

  int barUnits_;
  int velocity_;
  int line_ = 0;
  int pos_ = 0;
  int barStart_ = 0;
  int length_ = 0;
  bool tiePending_ = false;
  std::vector<SourceNote> notes_;
  std::vector<size_t> groups_;
  std::vector<int> groupPos_;
  std::vector<int> barStartAtGroup_;
};

// Splits "NAME", "NAME@TEMPO" or "NAME@FROM>TO". "A@90>70" ramps from 90 to 70, "A@90" sets
// tempoFrom alone, and a bare "A" leaves both empty.
PlayItem ParsePlayItem(const std::string& tok) {
  PlayItem item;
  size_t at = tok.find('@');
  item.section = tok.substr(0, at);
  if (at != std::string::npos) {
    std::string t = tok.substr(at + 1);
    size_t ramp = t.find('>');
    item.tempoFrom = ParseNumber(t.substr(0, ramp));
    if (ramp != std::string::npos) item.tempoTo = ParseNumber(t.substr(ramp + 1));
    if (*item.tempoFrom <= 0 || (item.tempoTo && *item.tempoTo <= 0))
      throw ParseError("tempo must be positive");
  }
  return item;
}

}  // namespace

// The pointer goes into `sections` and is good only until that vector changes.
const SourceSection* SongSource::FindSection(const std::string& name) const {
  for (const SourceSection& s : sections)
    if (s.name == name) return &s;
  return nullptr;
}

// The fallback stands in for a missing key; a key written with an empty value returns the empty
// text.
std::string SongSource::Get(const std::string& key, const std::string& fallback) const {
  auto it = header.find(key);
  return it == header.end() ? fallback : it->second;
}

std::optional<SongSource> ParseSongSource(const std::string& text, const std::string& path,
                                          std::string* error) {
  SongSource song;
  song.path = path;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  // Points at the last element of song.sections. finishSection resets it before another section is
  // pushed, since the push may move the elements.
  SourceSection* section = nullptr;
  std::map<std::string, VoiceReader> readers;
  // The map sorts voices by name; this list keeps the order of first appearance, which becomes the
  // order in section->voices.
  std::vector<std::string> readerOrder;
  std::map<std::string, int> voiceLines;

  // Closes the open section, if there is one: collects its voices, checks that they last equally
  // long and clears the readers for the next. It runs before a new section, at a play line and at
  // the end of the text.
  auto finishSection = [&]() {
    if (!section) return;
    for (const std::string& name : readerOrder) {
      section->voices.push_back(readers.at(name).Finish(name));
    }
    if (section->voices.empty()) throw ParseError("section " + section->name + " has no voices");
    section->length = section->voices.front().length;
    for (const SourceVoice& v : section->voices) {
      if (v.length != section->length) {
        std::ostringstream m;
        m << "section " << section->name << ": voice " << v.name << " lasts " << v.length
          << " units, voice " << section->voices.front().name << " " << section->length;
        // Points the message at the first line of the voice that differs, not at the line that
        // closed the section.
        lineNo = voiceLines[v.name];
        throw ParseError(m.str());
      }
    }
    readers.clear();
    readerOrder.clear();
    section = nullptr;
  };

  try {
    while (std::getline(in, raw)) {
      ++lineNo;
      std::string line = Trim(raw);
      if (line.empty() || line[0] == '#') continue;
      if (line.rfind("section ", 0) == 0) {
        finishSection();
        std::vector<std::string> parts = Tokens(line.substr(8));
        if (parts.empty()) throw ParseError("section without a name");
        if (song.FindSection(parts[0])) throw ParseError("section " + parts[0] + " defined twice");
        song.sections.push_back({});
        section = &song.sections.back();
        section->name = parts[0];
        for (size_t i = 1; i < parts.size(); ++i) {
          if (parts[i].rfind("tempo=", 0) == 0)
            section->tempo = ParseNumber(parts[i].substr(6));
          else
            throw ParseError("unknown section option '" + parts[i] + "'");
        }
        continue;
      }
      size_t colon = line.find(':');
      if (colon == std::string::npos) throw ParseError("expected 'key: value'");
      std::string key = Trim(line.substr(0, colon));
      std::string value = Trim(line.substr(colon + 1));
      if (key == "play") {
        // Also resets `section`, so lines after a play line are read as header lines again until
        // the next section.
        finishSection();
        std::vector<PlayItem> current;
        for (const std::string& tok : Tokens(value)) {
          if (tok == "|") {
            if (current.empty()) throw ParseError("empty segment in play order");
            song.segments.push_back(current);
            current.clear();
          } else {
            PlayItem item = ParsePlayItem(tok);
            if (!song.FindSection(item.section))
              throw ParseError("play order names unknown section '" + item.section + "'");
            current.push_back(item);
          }
        }
        if (current.empty()) throw ParseError("empty segment in play order");
        // Further play lines append their segments to those already there; '|' divides segments
        // within a line.
        song.segments.push_back(current);
        continue;
      }
      if (section) {
        auto it = readers.find(key);
        if (it == readers.end()) {
          // Right hand louder than the rest unless a voice line in the header gives a velocity
          // above 0.
          int velocity = key == "rh" ? 84 : 62;
          auto setup = song.voiceSetup.find(key);
          if (setup != song.voiceSetup.end() && setup->second.velocity > 0)
            velocity = setup->second.velocity;
          it = readers.emplace(key, VoiceReader(song.BarUnits(), velocity)).first;
          readerOrder.push_back(key);
          voiceLines[key] = lineNo;
        }
        it->second.Read(value, lineNo);
        continue;
      }
      // Header.
      if (key == "time") {
        size_t slash = value.find('/');
        if (slash == std::string::npos) throw ParseError("time signature like 3/4");
        song.beatsPerBar = static_cast<int>(ParseNumber(value.substr(0, slash)));
        song.beatUnit = static_cast<int>(ParseNumber(value.substr(slash + 1)));
        // Beat units 2, 4 and 8 keep a bar a whole number of units: 6/8 is 6 * 480 * 4 / 8 = 1440.
        if (song.beatsPerBar < 1 ||
            (song.beatUnit != 2 && song.beatUnit != 4 && song.beatUnit != 8))
          throw ParseError("unsupported time signature");
      } else if (key == "tempo") {
        song.tempo = ParseNumber(value);
        if (song.tempo <= 0) throw ParseError("tempo must be positive");
      } else if (key == "voice") {
        std::vector<std::string> parts = Tokens(value);
        if (parts.size() < 2 || parts.size() > 3)
          throw ParseError("voice: NAME PROGRAM [VELOCITY]");
        VoiceSetup vs;
        vs.program = static_cast<int>(ParseNumber(parts[1]));
        if (vs.program < 0 || vs.program > 127) throw ParseError("program out of range");
        if (parts.size() == 3) vs.velocity = static_cast<int>(ParseNumber(parts[2]));
        song.voiceSetup[parts[0]] = vs;
      }
      // Keys handled above are stored as well, and unknown keys pass without an error, so callers
      // can fetch things like the title through Get. A repeated key keeps its last value.
      song.header[key] = value;
    }
    finishSection();
    if (song.segments.empty()) throw ParseError("no play order");
  } catch (const ParseError& e) {
    // For a fault found while closing a section, such as an open group, lineNo is the line that
    // closed it.
    if (error) *error = path + ":" + std::to_string(lineNo) + ": " + e.what();
    return std::nullopt;
  }
  return song;
}
