// tiles-onsets: shows the level the game makes from a song's audio when it has no note file.
#include <chrono>
#include <iostream>
#include <string>
#include <string_view>

#include "analysis/AudioFileDecoder.hpp"
#include "analysis/LevelAnalyzer.hpp"
#include "host/core/Log.hpp"
#include "tools/tiles-onsets/OnsetReport.hpp"

namespace {

// Decodes a song file, runs the onset analysis on it and prints the resulting tiles with a
// summary. Run times decoding and analysis separately and collects the audio's facts in an
// OnsetSummary, which Summarise completes with the tile figures. Both steps return a Result that
// must be checked before use; a failed one ends the run with a message and status 1. The report
// goes to stdout, everything about errors to stderr.
constexpr const char* kUsage =
    "usage: tiles-onsets FILE.mp3|FILE.wav [--method spectral|fine] [--json]\n"
    "\n"
    "Prints the tiles the onset analysis makes from the song (time, type, duration) and a\n"
    "summary. --method spectral (default) is the detector of catalogue songs without a note\n"
    "file; fine is the one for the player's own music.\n"
    "Exit status: 0 done, 1 the file could not be analysed, 2 bad arguments.\n";

struct Options {
  std::string file;
  OnsetMethod method = OnsetMethod::Spectral;
  bool json = false;
};

int UsageError(const std::string& message) {
  std::cerr << "tiles-onsets: " << message << "\n" << kUsage;
  return 2;
}

// Returns 0 to go on, -1 after --help, or the exit status.
int ParseArguments(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return -1;
    } else if (arg == "--json") {
      o.json = true;
    } else if (arg == "--method") {
      if (i + 1 >= argc) return UsageError("--method needs spectral or fine");
      // The index moves here, so argv[i] in the error message below is the unknown name and not
      // "--method".
      const auto method = OnsetMethodFromName(argv[++i]);
      if (!method) return UsageError("unknown method \"" + std::string(argv[i]) + "\"");
      o.method = *method;
    } else if (!arg.empty() && arg[0] == '-') {
      return UsageError("unknown option " + std::string(arg));
    } else if (o.file.empty()) {
      o.file = arg;
    } else {
      return UsageError("only one song file, please");
    }
  }
  if (o.file.empty()) return UsageError("no song file given");
  return 0;
}

// steady_clock isn't affected by changes to the system time, so the result can't come out
// negative.
double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int Run(int argc, char** argv) {
  Options options;
  // Help returns -1 to stop the run, but it is a success for the shell, so it leaves as 0.
  if (const int status = ParseArguments(argc, argv, options); status != 0) {
    return status < 0 ? 0 : status;
  }
  // The analysis logs its steps at info level; the report says the same.
  if (host::Log::GetLevel() < host::LogLevel::Warning) host::Log::SetLevel(host::LogLevel::Warning);

  const auto decodeStart = std::chrono::steady_clock::now();
  Result<DecodedAudio> decoded = AudioFileDecoder::DecodeFile(options.file);
  // Read before the result is examined, so error handling and printing don't count as decoding
  // time.
  const double decodeMs = MillisecondsSince(decodeStart);
  if (!decoded) {
    std::cerr << "tiles-onsets: " << options.file << ": " << decoded.Error() << "\n";
    return 1;
  }
  // A damaged file still gives a report on the part that decoded. The warning goes to stderr, so
  // JSON on stdout stays parseable.
  if (decoded->truncated) {
    std::cerr << "tiles-onsets: " << options.file << ": truncated; analysing what decoded\n";
  }

  // These facts are copied now because decoded is moved into the analyzer below and must not be
  // read after that.
  OnsetSummary base;
  base.file = options.file;
  base.method = options.method;
  base.sampleRate = decoded->sampleRate;
  base.channels = decoded->channels;
  base.seconds = decoded->Length();
  base.decodeMs = decodeMs;

  LevelAnalyzer analyzer;
  analyzer.onsetMethod = options.method;
  const auto analysisStart = std::chrono::steady_clock::now();
  const Result<SongTileData> analysed = analyzer.AnalyzeNow(std::move(decoded).Value());
  base.analysisMs = MillisecondsSince(analysisStart);
  if (!analysed) {
    std::cerr << "tiles-onsets: " << options.file << ": " << analysed.Error() << "\n";
    return 1;
  }

  const OnsetSummary summary = Summarise(analysed->titledata, base);
  if (options.json) {
    nlohmann::json out;
    out["tiles"] = nlohmann::json::array();
    for (const TileData& t : analysed->titledata) out["tiles"].push_back(TileJson(t));
    out["summary"] = SummaryJson(summary);
    std::cout << out.dump(2) << "\n";
  } else {
    std::cout << TextReport(analysed->titledata, summary);
  }
  return 0;
}

int main(int argc, char** argv) {
  // Exceptions end with status 1 as well, for example the one nlohmann's dump throws when the file
  // name in the summary is not valid UTF-8.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "tiles-onsets: " << e.what() << "\n";
    return 1;
  }
}
