// tiles-chart: shows content authors the level the game makes from a MIDI file.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Log.hpp"
#include "song/MidiFile.hpp"
#include "song/MidiNoteGenerator.hpp"
#include "startup/ConfigSongDataItem.hpp"
#include "startup/GameConfigModel.hpp"
#include "tools/tiles-chart/ChartReport.hpp"

namespace {

// Builds the game's level from a MIDI file and prints it as text or JSON. Run parses the
// arguments, loads the optional configuration, reads the MIDI file and gathers song id, segments
// and configuration values into one context for the generator. It builds the level once for each
// difficulty to get the counts, then once more for the chosen one, reseeding the random state
// every time. The report goes to stdout and errors to stderr, so --json output can be piped; main
// turns exceptions into status 1.
constexpr const char* kUsage =
    "usage: tiles-chart FILE.mid [--difficulty NAME] [--clip 0,30,60 --speed 1,1.2,1.4]\n"
    "                   [--song-id N] [--config FILE.json] [--seed N] [--json]\n"
    "\n"
    "Prints the tiles the game makes from FILE.mid (time, column, type, duration, segment,\n"
    "marker) and a summary. NAME is SuperEasy, Easy, Normal, Advanced (default) or SuperHard.\n"
    "--clip/--speed give the song's segment starts and speeds (default: one segment at\n"
    "speed 1; missing speeds are 1). --song-id picks the song (5 and 8 never pair notes).\n"
    "--config reads AUDIO_DELAY_MIDI and TIME_MAXIMUM_SKIP_NOTE from a game configuration.\n"
    "--seed fixes the provisional columns (default 1, so runs compare).\n"
    "Exit status: 0 done, 1 the file or configuration could not be used, 2 bad arguments.\n";

struct Options {
  std::string file;
  Difficulty difficulty = Difficulty::Advanced;
  std::vector<float> clip;
  std::vector<float> speed;
  bool haveClip = false;
  int songId = 0;
  std::string configFile;
  std::uint32_t seed = 1;
  bool json = false;
};

// Returns the exit status for bad arguments, so a caller can report and leave in one statement.
int UsageError(const std::string& message) {
  std::cerr << "tiles-chart: " << message << "\n" << kUsage;
  return 2;
}

// Replaces out with the comma-separated numbers in text. On failure out keeps the numbers read
// before the bad piece, so callers must check the result before using it.
bool ParseList(std::string_view text, std::vector<float>& out) {
  out.clear();
  std::size_t start = 0;
  // The <= matters for a trailing comma: in "0,30," start reaches 5, the size, and the empty last
  // piece is still handed to the parser instead of being dropped. After the final piece start is
  // size + 1, which ends the loop.
  while (start <= text.size()) {
    std::size_t stop = text.find(',', start);
    if (stop == std::string_view::npos) stop = text.size();
    float value = 0.0f;
    if (!ConfigSongDataItem::TryParseFloat(text.substr(start, stop - start), value)) return false;
    out.push_back(value);
    start = stop + 1;
  }
  return true;
}

// Matches names without regard to case, so "superhard" finds SuperHard. The length test comes
// first because the inner loop indexes name by the length of the known one; it also stops a prefix
// from matching.
std::optional<Difficulty> ParseDifficulty(std::string_view name) {
  for (int i = 0; i < 5; ++i) {
    const auto d = static_cast<Difficulty>(i);
    const std::string_view known = ToString(d);
    if (known.size() != name.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < known.size(); ++k) {
      // tolower is undefined for negative values other than EOF, which a plain char above 127 can
      // be, hence the casts.
      if (std::tolower(static_cast<unsigned char>(known[k])) !=
          std::tolower(static_cast<unsigned char>(name[k]))) {
        same = false;
      }
    }
    if (same) return d;
  }
  return std::nullopt;
}

// Returns 0 to go on, or the exit status.
int ParseArguments(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the following argument as the option's value and moves the shared i past it, so the
    // loop doesn't read it again. The value may start with a dash: "--seed -1" gets as far as the
    // range test below.
    auto value = [&](std::string_view& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string_view v;
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      // 0 already means "go on", so help uses -1, which Run turns into exit status 0.
      return -1;
    } else if (arg == "--json") {
      o.json = true;
    } else if (arg == "--difficulty") {
      if (!value(v)) return UsageError("--difficulty needs a name");
      const auto d = ParseDifficulty(v);
      if (!d) return UsageError("unknown difficulty \"" + std::string(v) + "\"");
      o.difficulty = *d;
    } else if (arg == "--clip") {
      if (!value(v) || !ParseList(v, o.clip))
        return UsageError("--clip needs numbers like 0,30,60");
      o.haveClip = true;
    } else if (arg == "--speed") {
      if (!value(v) || !ParseList(v, o.speed)) {
        return UsageError("--speed needs numbers like 1,1.2,1.4");
      }
    } else if (arg == "--song-id") {
      std::int32_t id = 0;
      if (!value(v) || !ConfigSongDataItem::TryParseInt(v, id)) {
        return UsageError("--song-id needs a whole number");
      }
      o.songId = id;
    } else if (arg == "--seed") {
      std::int32_t seed = 0;
      // Parsed as a signed number so that a negative seed is refused here; the cast below would
      // turn -1 into 4294967295.
      if (!value(v) || !ConfigSongDataItem::TryParseInt(v, seed) || seed < 0) {
        return UsageError("--seed needs a whole number");
      }
      o.seed = static_cast<std::uint32_t>(seed);
    } else if (arg == "--config") {
      if (!value(v)) return UsageError("--config needs a file");
      o.configFile = v;
    } else if (!arg.empty() && arg[0] == '-') {
      return UsageError("unknown option " + std::string(arg));
    } else if (o.file.empty()) {
      o.file = arg;
    } else {
      return UsageError("only one MIDI file, please");
    }
  }
  if (o.file.empty()) return UsageError("no MIDI file given");
  // Tested after the loop, so --speed may come before --clip on the command line.
  if (!o.speed.empty() && !o.haveClip) return UsageError("--speed needs --clip");
  return 0;
}

// An empty file counts as read and gives an empty vector, which Run reports separately.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int Run(int argc, char** argv) {
  Options options;
  if (const int status = ParseArguments(argc, argv, options); status != 0) {
    return status < 0 ? 0 : status;
  }

  // Without --config, the delay and skip limit used below are the model's default values.
  GameConfigModel config;
  if (!options.configFile.empty()) {
    std::ifstream in(options.configFile, std::ios::binary);
    if (!in) {
      std::cerr << "tiles-chart: cannot read " << options.configFile << "\n";
      return 1;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto parsed = GameConfigModel::FromJsonText(text, &error);
    if (!parsed) {
      std::cerr << "tiles-chart: " << options.configFile << ": " << error << "\n";
      return 1;
    }
    config = std::move(*parsed);
  }

  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(options.file, bytes)) {
    std::cerr << "tiles-chart: cannot read " << options.file << "\n";
    return 1;
  }
  // Caught before parsing, so an empty file gets the generator's own message and not a parser
  // error.
  if (bytes.empty()) {
    std::cerr << "tiles-chart: " << options.file << ": " << MidiNoteGenerator::kEmptyMidiMessage
              << "\n";
    return 1;
  }
  MidiFile::ReadResult read = MidiFile::Read(bytes);
  if (!read) {
    std::cerr << "tiles-chart: " << options.file << ": " << read.error << "\n";
    return 1;
  }

  NoteGeneratorContext context;
  context.songId = options.songId;
  context.segments = options.haveClip ? SongSegments(options.clip, options.speed) : SongSegments();
  context.audioDelayMidi = config.AUDIO_DELAY_MIDI;
  context.timeMaximumSkipNote = config.TIME_MAXIMUM_SKIP_NOTE;
  const MidiNoteGenerator generator(context);

  std::array<int, 5> perBand{};
  for (int band = 0; band < 5; ++band) {
    // Seeding before each build keeps a band's count independent of the bands built before it, and
    // lets the chosen difficulty's count agree with the tiles built again below.
    MidiNoteGenerator::SeedRandom(options.seed);
    perBand[band] =
        static_cast<int>(generator.BuildLevel(*read.file, static_cast<Difficulty>(band)).size());
  }
  MidiNoteGenerator::SeedRandom(options.seed);
  const std::vector<NoteData> tiles = generator.BuildLevel(*read.file, options.difficulty);
  // A level without tiles is a failure with status 1, so even --json prints nothing to stdout in
  // that case.
  if (tiles.empty()) {
    std::cerr << "tiles-chart: " << options.file << ": no playable note for difficulty "
              << ToString(options.difficulty) << "\n";
    return 1;
  }

  // These must be the segments the generator was given, because each tile's indexTrack is counted
  // against them.
  const ChartSummary summary = Summarise(tiles, options.difficulty, perBand, context.segments);
  if (options.json) {
    nlohmann::json out;
    out["tiles"] = nlohmann::json::array();
    for (const NoteData& t : tiles) out["tiles"].push_back(TileJson(t));
    out["summary"] = SummaryJson(summary, context.segments);
    std::cout << out.dump(2) << "\n";
  } else {
    std::cout << TextReport(tiles, summary, context.segments);
  }
  return 0;
}

int main(int argc, char** argv) {
  // Lets anything thrown in Run end with a message and status 1 instead of terminating the
  // process.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "tiles-chart: " << e.what() << "\n";
    return 1;
  }
}
