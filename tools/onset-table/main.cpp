// onset-table: how well and how fast each onset detector finds the notes of the content pack's
// rendered songs, whose note times the note files give exactly; prints one table for all.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/AudioFileDecoder.hpp"
#include "analysis/FineOnsetDetector.hpp"
#include "analysis/LevelAnalyzer.hpp"
#include "host/core/Log.hpp"
#include "song/MidiFile.hpp"
#include "startup/ConfigSongData.hpp"
#include "tools/onset-table/OnsetScore.hpp"

// Scores several onset detectors against the exact note times of each catalogue song and prints
// accuracy and speed. Run reads the options and the catalogue, then handles one song at a time:
// note file to reference times, audio to decoded samples, optional noise, then each detector
// through Best, which keeps the fastest run. Every result becomes a table cell and is added to its
// Column, and the summary is printed from those totals after the last song. The results of a song
// are matched to columns by position alone, so the order of the pushes must follow the order of
// the column names.
extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: onset-table [--pack DIR] [--songs a,b,...] [--repeat N] [--tolerance S]\n"
    "                   [--noise DB] [--no-aubio] [--fine KEY=VALUE ...]\n"
    "\n"
    "For every song of the pack's catalogue: the note-on times of its note file (all bands,\n"
    "mapped to song time through its segments) against the onsets each detector finds in its\n"
    "audio: the level detector's peaks and tiles, the fine detector's onsets and tiles, and\n"
    "aubioonset (default and hfc methods) on the same decoded samples. Prints F-measure,\n"
    "precision and recall at +-tolerance (default 0.05 s) and the best run time of N runs\n"
    "(default 3).\n"
    "--noise adds white noise at DB dBFS (RMS, seeded) to every song first, a harder test.\n"
    "--fine sets a fine-detector setting (frameSeconds, hopSeconds, whiten, relaxSeconds,\n"
    "whitenFloor, logGamma, maxFilterBands, lag, preMax, postMax, preAvg, postAvg, delta,\n"
    "minFlux, combine, timeOffset).\n";

// Defaults hold for whatever the command line leaves out. An empty `songs` means the whole
// catalogue, and `noiseDb` is optional because 0 dB is itself a valid level and could not stand
// for "no noise".
struct Options {
  fs::path pack = "content/pack";
  std::set<std::string> songs;
  int repeat = 3;
  double tolerance = 0.05;
  bool aubio = true;
  std::optional<double> noiseDb;
  FineOnsetDetector::Settings fine;
};

// Splits KEY=VALUE at the first '=' and hands the number to the setter with that name; false means
// no '=', a bad number or an unknown key. For example "lag=2" gives key "lag" and 2.0, stored as
// the integer 2.
bool SetFine(FineOnsetDetector::Settings& s, const std::string& assignment) {
  const auto eq = assignment.find('=');
  if (eq == std::string::npos) return false;
  const std::string key = assignment.substr(0, eq);
  char* end = nullptr;
  const double v = std::strtod(assignment.c_str() + eq + 1, &end);
  // The first test catches an empty or non-numeric value, the second trailing text, so "delta="
  // and "delta=0.1x" are both refused.
  if (end == assignment.c_str() + eq + 1 || *end != '\0') return false;
  struct Field {
    const char* name;
    std::function<void(double)> set;
  };
  // Each setter converts from double to its field's type: integer settings drop the fraction (2.9
  // becomes 2), and whiten is on for any value but 0.
  const Field fields[] = {
      {"frameSeconds", [&](double x) { s.frameSeconds = x; }},
      {"hopSeconds", [&](double x) { s.hopSeconds = x; }},
      {"whiten", [&](double x) { s.whiten = x != 0.0; }},
      {"relaxSeconds", [&](double x) { s.relaxSeconds = x; }},
      {"whitenFloor", [&](double x) { s.whitenFloor = static_cast<float>(x); }},
      {"logGamma", [&](double x) { s.logGamma = static_cast<float>(x); }},
      {"maxFilterBands", [&](double x) { s.maxFilterBands = static_cast<int>(x); }},
      {"lag", [&](double x) { s.lag = static_cast<int>(x); }},
      {"preMax", [&](double x) { s.preMax = x; }},
      {"postMax", [&](double x) { s.postMax = x; }},
      {"preAvg", [&](double x) { s.preAvg = x; }},
      {"postAvg", [&](double x) { s.postAvg = x; }},
      {"delta", [&](double x) { s.delta = x; }},
      {"minFlux", [&](double x) { s.minFlux = x; }},
      {"combine", [&](double x) { s.combine = x; }},
      {"timeOffset", [&](double x) { s.timeOffset = x; }},
  };
  for (const Field& f : fields) {
    if (key == f.name) {
      f.set(v);
      return true;
    }
  }
  return false;
}

int UsageError(const std::string& message) {
  std::cerr << "onset-table: " << message << "\n" << kUsage;
  return 2;
}

// Returns 0 to go on, -1 after printing help and 2 for a usage error; Run turns the -1 into exit
// status 0.
int ParseArguments(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that needs a value but comes last matches none of its branches and ends up
    // reported as an unknown argument.
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return -1;
    } else if (arg == "--pack" && hasValue) {
      o.pack = argv[++i];
    } else if (arg == "--songs" && hasValue) {
      std::stringstream list(argv[++i]);
      // Inserts into a set, so a repeated --songs adds to the selection and duplicates do no harm.
      for (std::string s; std::getline(list, s, ',');) o.songs.insert(s);
    } else if (arg == "--repeat" && hasValue) {
      // Text that is not a number reads as 0 and is raised to 1. Best needs at least one run,
      // since with none it would report failure.
      o.repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--tolerance" && hasValue) {
      o.tolerance = std::atof(argv[++i]);
      // Written as a negated comparison so that NaN, which compares false with everything, is
      // refused too.
      if (!(o.tolerance > 0.0)) return UsageError("--tolerance needs seconds above 0");
    } else if (arg == "--noise" && hasValue) {
      o.noiseDb = std::atof(argv[++i]);
    } else if (arg == "--no-aubio") {
      o.aubio = false;
    } else if (arg == "--fine" && hasValue) {
      if (!SetFine(o.fine, argv[++i]))
        return UsageError("bad --fine setting " + std::string(argv[i]));
    } else {
      return UsageError("unknown argument " + arg);
    }
  }
  return 0;
}

// A file that cannot be opened comes back as an empty string, the same as an empty file.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  const std::string text = ReadText(path);
  return {text.begin(), text.end()};
}

// Every note-on of every band, in song seconds; notes struck together count once.
std::optional<std::vector<double>> ReferenceOnsets(const ConfigSongDataItem& song,
                                                   const fs::path& midPath) {
  const std::vector<std::uint8_t> bytes = ReadBytes(midPath);
  MidiFile::ReadResult read = MidiFile::Read(bytes);
  if (!read) return std::nullopt;
  // Half a second per quarter note, the MIDI default of 120 beats per minute, used when the file
  // sets no tempo.
  std::uint32_t mpqn = 500000;
  for (const MidiEvent& e : read.file->EventsOfKind(MidiMetaKind::SetTempo)) {
    // The first tempo event applies to the whole file; the loop stops there.
    mpqn = e.microsecondsPerQuarterNote;
    break;
  }
  // Seconds per tick. With 500000 microseconds and 480 ticks per quarter note this is 0.5 / 480,
  // so tick 960 lies at 1.0 s.
  const double perTick = mpqn / 1e6 / read.file->Division();
  std::vector<double> times;
  for (const MidiEvent& e : read.file->EventsOfKind(MidiChannelKind::NoteOn)) {
    // SongTime undoes the segment speeds. With segments starting at 0 and 10 and speeds 1 and 2,
    // note time 14 becomes 10 + 4 / 2 = 12 s.
    times.push_back(SongTime(static_cast<double>(e.absoluteTick) * perTick, song.SongTrackClip(),
                             song.SongTrackSpeed()));
  }
  // The gap is measured from the last time kept, not the last one seen: 0, 0.02 and 0.04 leave 0
  // and 0.04. Without the merge a chord would count as several references that one detection could
  // not satisfy.
  return MergeClose(times, 0.03);
}

// Writes a 16-bit PCM file with the plain 44-byte header. Numbers go out byte by byte, low byte
// first, so the result does not depend on the machine's byte order.
bool WriteWav(const fs::path& path, const DecodedAudio& audio) {
  std::ofstream out(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i) & 0xFF));
  };
  auto u16 = [&](std::uint16_t v) {
    out.put(static_cast<char>(v & 0xFF));
    out.put(static_cast<char>(v >> 8));
  };
  // Two bytes per sample; `samples` holds all channels interleaved, so the channel count is
  // already in its size.
  const auto bytes = static_cast<std::uint32_t>(audio.samples.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size leaves out its own 8 leading bytes: 44 - 8 = 36, plus the data.
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(static_cast<std::uint16_t>(audio.channels));
  u32(static_cast<std::uint32_t>(audio.sampleRate));
  // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
  u32(static_cast<std::uint32_t>(audio.sampleRate * audio.channels * 2));
  u16(static_cast<std::uint16_t>(audio.channels * 2));
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (float x : audio.samples) {
    // Added noise can push samples past full scale. Without the clamp, 1.5 would not fit 16 bits
    // and would turn into a wrong value instead of 32767.
    const float v = std::clamp(x, -1.0f, 1.0f) * 32767.0f;
    u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lrint(v))));
  }
  return static_cast<bool>(out);
}

// Runs aubioonset on `wav` (argument vector, no shell) and reads its onset times.
std::optional<std::vector<double>> RunAubio(const fs::path& wav, const std::string& method) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the pipe's write end, while its error output is discarded
  // so that it cannot break up the table.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {"aubioonset", "-i", wav.string()};
  // For "default" no -O is passed, which leaves the choice of method to aubioonset itself.
  if (method != "default") {
    args.push_back("-O");
    args.push_back(method);
  }
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // These pointers refer into the strings of `args`, so `args` must stay unchanged until the
  // spawn; the null entry ends the list.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "aubioonset", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to drop its own write end, or the read loop below would never see the end of
  // the output.
  close(pipeFds[1]);
  std::string text;
  if (spawned == 0) {
    char buffer[4096];
    for (;;) {
      // Reads to the end before waiting for the child. The other way round, a child blocked on a
      // full pipe and a parent waiting for its exit would hang each other.
      const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
  }
  close(pipeFds[0]);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal or ending with a nonzero status counts as a failure, even if it had
  // printed some times.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  std::istringstream in(text);
  std::vector<double> times;
  for (double t = 0; in >> t;) times.push_back(t);
  return times;
}

// Uniform white noise at `db` dBFS RMS, the same for every run of the tool.
void AddNoise(DecodedAudio& audio, double db, std::uint32_t seed) {
  // Uniform values in -1..1 have an RMS of 1 / sqrt(3), so the peak is raised by sqrt(3) to reach
  // the wanted RMS. At -20 dB the RMS is 0.1 and the peak about 0.173.
  const double amplitude = std::pow(10.0, db / 20.0) * std::sqrt(3.0);
  for (float& s : audio.samples) {
    // A linear congruential generator that relies on unsigned wrap-around at 32 bits.
    seed = seed * 1664525u + 1013904223u;
    // Uses the upper 24 bits, as the low bits of such a generator repeat quickly. Dividing by 2^23
    // and subtracting 1 maps them to -1 up to just below 1.
    const double u = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
    s += static_cast<float>(amplitude * u);
  }
}

// A default-constructed value means failure: `ok` is false and there are no times.
struct Timed {
  std::vector<double> times;
  double ms = 0.0;
  bool ok = false;
};

// The best of `repeat` runs of `run`, which fills the times and says whether it worked.
Timed Best(int repeat, const std::function<bool(std::vector<double>&)>& run) {
  Timed best;
  for (int r = 0; r < repeat; ++r) {
    // A fresh vector for each run, because some callbacks append to it.
    std::vector<double> times;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = run(times);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // One failed run fails the whole measurement, whatever the earlier runs gave.
    if (!ok) return {};
    // The first run is taken through `!best.ok`; later ones must be faster. Runs of 12, 9 and 10
    // ms give 9, with the times from that same run.
    if (!best.ok || ms < best.ms) best = {std::move(times), ms, true};
  }
  return best;
}

std::vector<double> TileTimes(const SongTileData& data) {
  std::vector<double> t;
  for (const TileData& tile : data.titledata) t.push_back(tile.startTime);
  return t;
}

// Running totals of one detector over all songs. `ok` drops to false at the first failed song and
// stays so, since the totals would then cover fewer songs than the other columns.
struct Column {
  std::string name;
  OnsetScore total;
  double ms = 0.0;
  bool ok = true;
};

}  // namespace

int Run(int argc, char** argv) {
  Options options;
  if (const int status = ParseArguments(argc, argv, options); status != 0) {
    return status < 0 ? 0 : status;
  }
  host::Log::SetLevel(host::LogLevel::Error);

  ConfigSongData catalogue;
  std::string error;
  if (!catalogue.AppendConfigFromData(ReadText(options.pack / "songs.tsv"), &error)) {
    std::cerr << "onset-table: " << (options.pack / "songs.tsv").string() << ": " << error << "\n";
    return 1;
  }

  std::vector<Column> columns;
  for (const char* name :
       {"level peaks", "level tiles", "fine onsets", "fine tiles", "aubio default", "aubio hfc"}) {
    columns.emplace_back().name = name;
  }
  // Drops the last two names to match the two results not pushed without aubio; the printing loop
  // indexes `results` by column.
  if (!options.aubio) columns.resize(4);
  // The process id in the name keeps runs going on at the same time from overwriting each other's
  // file.
  const fs::path wav =
      fs::temp_directory_path() / ("onset-table-" + std::to_string(::getpid()) + ".wav");

  std::printf(
      "F-measure at +-%.0f ms, run time in ms (best of %d); decode is the MP3 decoding\n"
      "the level and fine detectors share, not part of their times; aubio reads the same\n"
      "decoded samples from a WAV file.\n\n",
      options.tolerance * 1000.0, options.repeat);
  std::printf("%-16s %6s %7s %7s", "song", "notes", "length", "decode");
  for (const Column& c : columns) std::printf(" | %13s %6s", c.name.c_str(), "ms");
  std::printf("\n");

  double totalSeconds = 0.0, totalDecodeMs = 0.0;
  int totalNotes = 0;
  for (const auto& song : catalogue.Records()) {
    if (!options.songs.empty() && !options.songs.count(song->storeID)) continue;
    if (song->urlNoteData.empty()) continue;  // nothing to compare with
    const auto reference = ReferenceOnsets(*song, options.pack / song->urlNoteData);
    if (!reference) {
      std::cerr << "onset-table: " << song->urlNoteData << ": not a readable note file\n";
      return 1;
    }
    const fs::path audioPath = options.pack / song->urlAudioFile;
    std::optional<Result<DecodedAudio>> decoded;
    const Timed decode = Best(options.repeat, [&](std::vector<double>&) {
      // Each run replaces the previous result, so afterwards `decoded` holds the last one: the
      // usable audio, or the error printed below when decoding failed.
      decoded.emplace(AudioFileDecoder::DecodeFile(audioPath));
      return static_cast<bool>(*decoded);
    });
    if (!decode.ok) {
      std::cerr << "onset-table: " << audioPath.string() << ": " << decoded->Error() << "\n";
      return 1;
    }
    if (options.noiseDb) {
      // Added once, after the timed decoding and before any detector, so every column hears the
      // same noise. The seed comes from the song's id, which makes it repeatable for each song.
      AddNoise(decoded->Value(), *options.noiseDb, static_cast<std::uint32_t>(song->id) * 7919u);
    }
    const DecodedAudio& audio = decoded->Value();
    totalSeconds += audio.Length();
    totalDecodeMs += decode.ms;
    totalNotes += static_cast<int>(reference->size());

    std::vector<Timed> results;
    // The level detector's peaks before the level's spacing and strength filter.
    results.push_back(Best(options.repeat, [&](std::vector<double>& out) {
      // Built inside the timed callback, so each run starts from a new analyzer and its
      // construction counts towards the time.
      LevelAnalyzer analyzer;
      analyzer.minDelayBetweenNote = 0.0f;
      analyzer.noteTolerance = 0.0f;
      const Result<SongTileData> data = analyzer.AnalyzeNow(audio);
      if (!data) return false;
      out = TileTimes(*data);
      return true;
    }));
    results.push_back(Best(options.repeat, [&](std::vector<double>& out) {
      LevelAnalyzer analyzer;
      const Result<SongTileData> data = analyzer.AnalyzeNow(audio);
      if (!data) return false;
      out = TileTimes(*data);
      return true;
    }));
    results.push_back(Best(options.repeat, [&](std::vector<double>& out) {
      // Averages the interleaved channels of each frame: 0.5 and 0.3 become 0.4. The mixing lies
      // inside the timed part.
      std::vector<float> mono(static_cast<std::size_t>(audio.Frames()));
      for (std::size_t i = 0; i < mono.size(); ++i) {
        double sum = 0.0;
        for (int c = 0; c < audio.channels; ++c) {
          sum += audio.samples[i * static_cast<std::size_t>(audio.channels) +
                               static_cast<std::size_t>(c)];
        }
        mono[i] = static_cast<float>(sum / audio.channels);
      }
      const FineOnsetDetector detector(audio.sampleRate, options.fine);
      for (float t : detector.Onsets(mono)) out.push_back(t);
      return true;
    }));
    results.push_back(Best(options.repeat, [&](std::vector<double>& out) {
      LevelAnalyzer analyzer;
      analyzer.onsetMethod = OnsetMethod::Fine;
      // The same --fine settings as the column before, so the two fine columns can be compared.
      analyzer.fineSettings = options.fine;
      const Result<SongTileData> data = analyzer.AnalyzeNow(audio);
      if (!data) return false;
      out = TileTimes(*data);
      return true;
    }));
    if (options.aubio) {
      // Written outside Best, so aubio's times leave out writing the file but include starting the
      // process and reading it.
      if (!WriteWav(wav, audio)) {
        std::cerr << "onset-table: cannot write " << wav.string() << "\n";
        return 1;
      }
      for (const char* method : {"default", "hfc"}) {
        results.push_back(Best(options.repeat, [&](std::vector<double>& out) {
          auto times = RunAubio(wav, method);
          if (!times) return false;
          out = std::move(*times);
          return true;
        }));
      }
      fs::remove(wav);
    }

    std::printf("%-16s %6zu %6.1fs %6.0fms", song->storeID.c_str(), reference->size(),
                audio.Length(), decode.ms);
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const Timed& r = results[c];
      if (!r.ok) {
        columns[c].ok = false;
        std::printf(" | %13s %6s", "failed", "-");
        continue;
      }
      const OnsetScore s = ScoreOnsets(*reference, r.times, options.tolerance);
      // Adds counts, not ratios, so songs with many notes weigh more. Songs with 90 matched, 10
      // extra, 10 missed and with 1, 1, 1 score 0.9 and 0.5, but together 182 / 204 = 0.892.
      columns[c].total += s;
      columns[c].ms += r.ms;
      std::printf(" | %13.3f %6.0f", s.FMeasure(), r.ms);
    }
    std::printf("\n");
    // Shows each finished row at once even when the output goes to a pipe or file, as later songs
    // may take a while.
    std::fflush(stdout);
  }

  std::printf("\n%-14s %9s %9s %9s %11s %10s %12s\n", "detector", "F", "precision", "recall",
              "offset ms", "time ms", "% of length");
  for (const Column& c : columns) {
    if (!c.ok) {
      std::printf("%-14s %9s\n", c.name.c_str(), "failed");
      continue;
    }
    // A positive offset means detections come late on average. The last figure is run time as a
    // share of the audio length: 600 ms for 300 s is 0.2 %.
    std::printf("%-14s %9.3f %9.3f %9.3f %11.1f %10.0f %12.3f\n", c.name.c_str(),
                c.total.FMeasure(), c.total.Precision(), c.total.Recall(),
                c.total.MeanOffset() * 1000.0, c.ms,
                totalSeconds > 0 ? 100.0 * c.ms / 1000.0 / totalSeconds : 0.0);
  }
  std::printf("%-14s %9s %9s %9s %11s %10.0f %12.3f\n", "decode (MP3)", "", "", "", "",
              totalDecodeMs,
              totalSeconds > 0 ? 100.0 * totalDecodeMs / 1000.0 / totalSeconds : 0.0);
  std::printf("\n%d reference onsets in %.1f s of audio.\n", totalNotes, totalSeconds);
  return 0;
}

// Exceptions, such as those of the filesystem calls in Run, end as a message and status 1, the
// same status as unreadable input; 2 is kept for usage errors.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "onset-table: " << e.what() << "\n";
    return 1;
  }
}
