// build-content: turns the song sources and tables under content/src into the content pack.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "tools/build-content/Arrangement.hpp"
#include "tools/build-content/Chart.hpp"
#include "tools/build-content/MidiWriter.hpp"
#include "tools/build-content/PackFiles.hpp"
#include "tools/build-content/Renderer.hpp"
#include "tools/build-content/SongSource.hpp"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Builds the content pack: chart MIDI files and rendered audio for the songs, sound clips, tables,
// flags and a manifest. main builds the .song files first, then the .analysed files, which borrow
// the audio of songs already built, then the clips. The builders print their own errors and report
// failure; main notes it in `ok` and carries on, so one run can show the errors of several
// sources. Catalogue, tables and manifest come last and are reached only if no song or clip
// failed. Intermediate audio files go through a work directory that main creates beforehand.
struct Options {
  fs::path src = "content/src";
  fs::path out = "content/pack";
  bool audio = true;
  std::set<std::string> audioOnly;  // empty: every song
  bool verbose = true;
};

// A file that can't be opened reads as empty text, so a missing song source turns up as a parse
// error instead of a read error.
std::string ReadText(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Writes to a ".tmp" neighbour and renames it over the target, so a write that fails midway leaves
// the previous file in place. The folder is created when needed.
bool WriteBytes(const fs::path& p, const void* data, size_t n) {
  fs::create_directories(p.parent_path());
  fs::path tmp = p;
  tmp += ".tmp";
  {
    // The enclosing block closes the stream, and so flushes it, before the rename.
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
    if (!f) return false;
  }
  fs::rename(tmp, p);
  return true;
}

bool WriteText(const fs::path& p, const std::string& s) {
  return WriteBytes(p, s.data(), s.size());
}

std::vector<fs::path> SortedFiles(const fs::path& dir, const std::string& ext) {
  std::vector<fs::path> files;
  if (!fs::exists(dir)) return files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ext) files.push_back(e.path());
  // Directory order is unspecified. Sorting makes runs repeatable: it settles which of two songs
  // with the same id is kept and the order of clips in the manifest.
  std::sort(files.begin(), files.end());
  return files;
}

// Unlike SongSource::Get, a key with an empty value takes the fallback too.
int Int(const SongSource& s, const std::string& key, int fallback) {
  std::string v = s.Get(key);
  return v.empty() ? fallback : std::stoi(v);
}

double Real(const SongSource& s, const std::string& key, double fallback) {
  std::string v = s.Get(key);
  return v.empty() ? fallback : std::stod(v);
}

// The score FluidSynth plays: one track and channel per voice, timed in audio seconds.
std::vector<std::uint8_t> RenderScore(const SongSource& song, const Arrangement& arr) {
  std::vector<MidiTrack> tracks;
  MidiTrack conductor(song.Get("title", "score"));
  // One fixed tempo for the whole file: the notes already carry their times in seconds, so tempo
  // changes in the song show up as tick positions.
  conductor.Tempo(0, kChartTempo);
  conductor.TimeSignature(0, song.beatsPerBar, song.beatUnit);
  // Keeps the file running to the end of the release tail.
  conductor.Controller(static_cast<std::uint32_t>(std::llround(arr.length * kTicksPerSecond)), 0,
                       121, 0);
  tracks.push_back(conductor);
  const long long bar = song.BarUnits();
  for (size_t v = 0; v < arr.voices.size(); ++v) {
    // Channel 9, counted from 0, is the General MIDI drum channel; voice 9 and those after it move
    // up by one.
    int channel = static_cast<int>(v) >= 9 ? static_cast<int>(v) + 1 : static_cast<int>(v);
    MidiTrack t(arr.voices[v]);
    t.Program(0, channel, arr.programs[v]);
    // Controller 7 is channel volume and 91 the reverb send.
    t.Controller(0, channel, 7, 100);
    t.Controller(0, channel, 91, 40);
    for (const TimedNote& n : arr.notes) {
      if (n.voice != static_cast<int>(v)) continue;
      auto on = static_cast<std::uint32_t>(std::llround(n.start * kTicksPerSecond));
      auto off = static_cast<std::uint32_t>(std::llround(n.end * kTicksPerSecond));
      // Notes that start on a bar line, at a multiple of the bar length in units, are played 6
      // louder.
      int velocity = n.velocity + (n.unit % bar == 0 ? 6 : 0);
      // A note whose start and end round to the same tick still gets a length of one tick.
      t.Note(on, std::max<std::uint32_t>(off - on, 1), channel, n.pitch, velocity);
    }
    tracks.push_back(t);
  }
  return WriteMidiFile(kChartDivision, tracks);
}

// Most seconds of music before a song's first melody note: after the start press the board
// stays empty until that note's tile arrives.
constexpr double kMaxLeadIn = 1.0;

// What a song builder returns. The row goes to the catalogue and the manifest entry to
// manifest.json; both count only when ok is set.
struct Built {
  bool ok = false;
  CatalogueRow row;
  Json manifest;
};

// Renders one arrangement to `target` and adds its sample count and rate to `info`. Songs and
// clips share it; they differ in peak level and file format.
bool RenderAudio(const Options& opt, const RenderSettings& settings, const SongSource& song,
                 const Arrangement& arr, const fs::path& target, bool mp3, double peakDb,
                 const fs::path& work, Json* info) {
  // Worked out from the arrangement and not from the rendered file, so the manifest has these
  // numbers even when audio is switched off.
  const std::int64_t samples = std::llround(arr.length * settings.sampleRate);
  (*info)["samples"] = samples;
  (*info)["sampleRate"] = settings.sampleRate;
  if (!opt.audio) return true;
  std::vector<std::uint8_t> score = RenderScore(song, arr);
  fs::path scorePath = work / "score.mid";
  WriteBytes(scorePath, score.data(), score.size());
  // An MP3 needs a WAV in between, kept in the work directory; for a WAV target the renderer
  // writes the final file directly.
  fs::path wav = mp3 ? work / "song.wav" : target;
  fs::create_directories(target.parent_path());
  RenderResult r =
      RenderToWav(settings, scorePath.string(), wav.string(), samples, peakDb, work.string());
  if (!r.ok) {
    std::cerr << "error: " << r.error << "\n";
    return false;
  }
  if (mp3) {
    std::string error;
    if (!EncodeMp3(settings, wav.string(), target.string(), &error)) {
      std::cerr << "error: " << error << "\n";
      return false;
    }
    fs::remove(wav);
  }
  if (opt.verbose) {
    std::printf("  %-28s %7.2f s  peak %.1f dBFS  rms %.1f dBFS  %7.1f kB\n",
                target.filename().string().c_str(), arr.length, r.peakDb, r.rmsDb,
                static_cast<double>(fs::file_size(target)) / 1024.0);
  }
  return true;
}

// Takes one .song file through parsing, arranging, checks, chart and audio. The checks on length,
// rows and segments come before the first write, so a song they reject leaves its files in the
// pack as they were. Each early return hands back a result with ok still false.
Built BuildSong(const Options& opt, const RenderSettings& settings, const fs::path& file,
                const fs::path& work) {
  Built b;
  std::string error;
  auto song = ParseSongSource(ReadText(file), file.string(), &error);
  if (!song) {
    std::cerr << "error: " << error << "\n";
    return b;
  }
  // The song may set its own limit for the music before the first melody note with "leadIn";
  // otherwise kMaxLeadIn holds.
  auto arr = Arrange(*song, &error, Real(*song, "leadIn", kMaxLeadIn));
  if (!arr) {
    std::cerr << "error: " << error << "\n";
    return b;
  }
  CatalogueRow& row = b.row;
  row.id = Int(*song, "id", 0);
  row.songName = song->Get("title");
  row.storeID = song->Get("store");
  row.author = song->Get("author");
  if (row.id <= 0 || row.songName.empty() || row.storeID.empty() || row.author.empty()) {
    std::cerr << "error: " << file.string() << ": id, title, store and author are required\n";
    return b;
  }
  if (arr->length < 60.0 || arr->length > 120.0) {
    std::cerr << "error: " << file.string() << ": lasts " << arr->length
              << " s; songs run 60 to 120 s\n";
    return b;
  }
  const bool pairs = row.id != 5 && row.id != 8;  // the game never pairs tiles in these songs
  Chart chart = BuildChart(*arr, pairs);
  for (size_t band = 0; band < kBands.size(); ++band) {
    const BandChart& c = chart.bands[band];
    // Counts the rows again by simulating the game's own generator. A difference means that the
    // game would show other tiles than the chart intends, so the song is refused, as it is when a
    // band is empty.
    int simulated = SimulateGeneratorRows(c, pairs);
    if (c.rows == 0 || simulated != c.rows) {
      std::cerr << "error: " << file.string() << ": band " << kBands[band].name << " has " << c.rows
                << " rows but the game would keep " << simulated << "\n";
      return b;
    }
  }
  if (chart.minGapAdvanced < 0.15f) {
    std::cerr << "error: " << file.string() << ": advanced rows only " << chart.minGapAdvanced
              << " s apart\n";
    return b;
  }
  // Every segment needs tiles of its own so that the segment markers can be placed.
  const BandChart& adv = chart.bands[kAdvanced];
  for (size_t seg = 0; seg < arr->map.gameStart.size(); ++seg) {
    double from = arr->map.gameStart[seg];
    // A segment ends where the next begins; the last one has no end, for which 1e9 seconds stands
    // in.
    double to = seg + 1 < arr->map.gameStart.size() ? arr->map.gameStart[seg + 1] : 1e9;
    int count = 0;
    for (std::uint32_t t : adv.rowTicks) {
      // Rows are counted 0.1 s early: with a segment starting at 20 s, a row at 20.05 s is taken
      // as 19.95 and belongs to the segment before.
      double time = t / kTicksPerSecond - 0.1;
      if (time >= from && time < to) ++count;
    }
    if (count < 3) {
      std::cerr << "error: " << file.string() << ": segment " << seg + 1 << " has only " << count
                << " advanced rows\n";
      return b;
    }
  }

  std::vector<std::uint8_t> midi =
      WriteChartMidi(chart, song->beatsPerBar, song->beatUnit, row.songName);
  // Written with --no-audio too, and for songs left out of an --audio list.
  WriteBytes(opt.out / "songs" / (row.storeID + ".mid"), midi.data(), midi.size());

  row.levelUnlock = Int(*song, "unlock", 1);
  row.priceRuby = Int(*song, "price", 0);
  row.urlNoteData = "songs/" + row.storeID + ".mid";
  row.urlAudioFile = "songs/" + row.storeID + ".mp3";
  row.gameSpeedBegin = Real(*song, "speedBegin", 1.0);
  row.gameSpeedIncrease = Real(*song, "speedIncrease", 0.3);
  // clip and speed run in parallel: entry i of each belongs to segment i.
  row.clip = arr->map.gameStart;
  row.speed = arr->map.speed;
  row.beginDistanceBySecond = chart.distancePerSecond;
  row.addExtraDistance = chart.leadInDistance;
  row.typeSong = song->Get("kind", "NORMAL");
  row.category = Int(*song, "category", 1);

  Json info;
  info["id"] = row.id;
  info["storeID"] = row.storeID;
  info["title"] = row.songName;
  info["composer"] = song->Get("composer");
  info["source"] = song->Get("source");
  // Rounded to milliseconds, which keeps long floating-point tails out of the manifest.
  info["seconds"] = std::round(arr->length * 1000.0) / 1000.0;
  Json map = Json::array();
  for (size_t i = 0; i < arr->map.speed.size(); ++i) {
    map.push_back({{"audioStart", std::round(arr->map.audioStart[i] * 1e6) / 1e6},
                   {"gameStart", arr->map.gameStart[i]},
                   {"speed", arr->map.speed[i]}});
  }
  info["segments"] = map;
  Json bands = Json::object();
  for (size_t band = 0; band < kBands.size(); ++band) {
    const BandChart& c = chart.bands[band];
    bands[kBands[band].name] = {{"rows", c.rows}, {"long", c.longRows}, {"pairs", c.pairRows}};
  }
  info["bands"] = bands;
  info["advancedGap"] = std::round(chart.minGapAdvanced * 10000.0) / 10000.0;

  if (opt.verbose) {
    std::printf(
        "%-34s id %2d  %6.2f s  first note %.2f s (%.2f s cut)  rows SE %d E %d N %d A %d SH %d  "
        "gap %.3f  bds %d\n",
        row.songName.c_str(), row.id, arr->length, FirstMelodySecond(*arr), arr->cut,
        chart.bands[0].rows, chart.bands[1].rows, chart.bands[2].rows, chart.bands[3].rows,
        chart.bands[4].rows, chart.minGapAdvanced, chart.distancePerSecond);
  }
  // The --audio list is applied through a copy of the options with audio switched off for songs
  // not named. An empty list means all songs, and --no-audio wins over the list.
  Options songOpt = opt;
  songOpt.audio = opt.audio && (opt.audioOnly.empty() || opt.audioOnly.count(row.storeID));
  if (!RenderAudio(songOpt, settings, *song, *arr, opt.out / "songs" / (row.storeID + ".mp3"), true,
                   settings.peakDb, work, &info))
    return b;
  // Set after the audio step, so a failed render never passes on a manifest entry.
  b.manifest = info;
  b.ok = true;
  return b;
}

// A catalogue song without a note file: the game makes its level from the audio of a song
// built before (`audio: STORE`). Its source is a header of `key: value` lines only.
constexpr double kAnalysedDistancePerSecond = 2400;  // 480 over the analysis' 0.2 s spacing

// `built` and `builtInfo` must already hold the song that "audio" names, which is why main runs
// this after the .song files. Nothing is rendered or written here; the result is just a catalogue
// row and a manifest entry.
bool BuildAnalysedSong(const fs::path& file, const std::vector<CatalogueRow>& built,
                       const Json& builtInfo, Built* out) {
  std::map<std::string, std::string> header;
  std::istringstream lines(ReadText(file));
  std::string line;
  int lineNo = 0;
  while (std::getline(lines, line)) {
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    const auto colon = line.find(':');
    if (colon == std::string::npos) {
      std::cerr << "error: " << file.string() << ":" << lineNo << ": expected key: value\n";
      return false;
    }
    std::string value = line.substr(colon + 1);
    // Drops leading spaces. For an empty or blank value find_first_not_of returns npos, and erase
    // then clears the whole string.
    value.erase(0, value.find_first_not_of(' '));
    header[line.substr(0, colon)] = value;
  }
  const auto get = [&](const std::string& key, const std::string& fallback = {}) {
    const auto it = header.find(key);
    return it == header.end() ? fallback : it->second;
  };
  CatalogueRow& row = out->row;
  row.id = std::atoi(get("id", "0").c_str());
  row.songName = get("title");
  row.storeID = get("store");
  row.author = get("author");
  const std::string audio = get("audio");
  if (row.id <= 0 || row.songName.empty() || row.storeID.empty() || row.author.empty() ||
      audio.empty()) {
    std::cerr << "error: " << file.string()
              << ": id, title, store, author and audio are required\n";
    return false;
  }
  const Json* source = nullptr;
  // Both song builders write "storeID" into their entries, so the lookup on a const object finds
  // the key.
  for (const Json& info : builtInfo) {
    if (info["storeID"] == audio) source = &info;
  }
  const bool known = std::any_of(built.begin(), built.end(),
                                 [&](const CatalogueRow& r) { return r.storeID == audio; });
  if (source == nullptr || !known) {
    std::cerr << "error: " << file.string() << ": audio names no song of the pack: " << audio
              << "\n";
    return false;
  }
  row.levelUnlock = std::atoi(get("unlock", "1").c_str());
  row.priceRuby = std::atoi(get("price", "0").c_str());
  // No note file exists for such a song, so the address stays empty.
  row.urlNoteData.clear();
  // Points at the other song's MP3, so two catalogue rows share one file.
  row.urlAudioFile = "songs/" + audio + ".mp3";
  row.gameSpeedBegin = std::stod(get("speedBegin", "1"));
  row.gameSpeedIncrease = std::stod(get("speedIncrease", "0.3"));
  // Analysed tiles are in song time, so the level is one segment at the song's own speed.
  row.clip = {0.0};
  row.speed = {1.0};
  row.beginDistanceBySecond = static_cast<int>(kAnalysedDistancePerSecond);
  // The same number as the distance per second, so the extra distance is worth one second.
  row.addExtraDistance = static_cast<int>(kAnalysedDistancePerSecond);
  row.typeSong = get("kind", "NORMAL");
  row.category = std::atoi(get("category", "1").c_str());
  Json info;
  info["id"] = row.id;
  info["storeID"] = row.storeID;
  info["title"] = row.songName;
  info["analysed"] = true;
  info["audioOf"] = audio;
  // Length and sample data are copied from the song that owns the audio, since the file is the
  // same.
  info["seconds"] = (*source)["seconds"];
  info["segments"] = Json::array({{{"audioStart", 0.0}, {"gameStart", 0.0}, {"speed", 1.0}}});
  info["samples"] = (*source)["samples"];
  info["sampleRate"] = (*source)["sampleRate"];
  out->manifest = info;
  out->ok = true;
  return true;
}

// Builds a sound clip from the same notation as a song, but without chart, catalogue row or length
// limits. The peak defaults to -3 dB and can be set per clip with "peak".
bool BuildClip(const Options& opt, const RenderSettings& settings, const fs::path& file,
               const fs::path& work, Json* clips) {
  std::string error;
  auto song = ParseSongSource(ReadText(file), file.string(), &error);
  if (!song) {
    std::cerr << "error: " << error << "\n";
    return false;
  }
  auto arr = Arrange(*song, &error);
  if (!arr) {
    std::cerr << "error: " << error << "\n";
    return false;
  }
  // Without a "clip" key the source's file name, less its extension, names the clip.
  std::string name = song->Get("clip", file.stem().string());
  // Any format other than "mp3" gives a WAV.
  bool mp3 = song->Get("format", "wav") == "mp3";
  fs::path target = opt.out / "audio" / (name + (mp3 ? ".mp3" : ".wav"));
  Json info;
  info["clip"] = name;
  info["file"] = "audio/" + target.filename().string();
  info["seconds"] = std::round(arr->length * 1000.0) / 1000.0;
  if (!RenderAudio(opt, settings, *song, *arr, target, mp3, Real(*song, "peak", -3.0), work, &info))
    return false;
  clips->push_back(info);
  return true;
}

bool CopyTable(const fs::path& from, const fs::path& to, size_t cells) {
  std::string out, error;
  if (!NormaliseTable(ReadText(from), cells, &out, &error)) {
    std::cerr << "error: " << from.string() << ": " << error << "\n";
    return false;
  }
  return WriteText(to, out);
}

bool CopyJson(const fs::path& from, const fs::path& to) {
  // With the last argument false the parser returns a discarded value on bad input instead of
  // throwing, which the next line tests.
  Json j = Json::parse(ReadText(from), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    std::cerr << "error: " << from.string() << ": not a JSON object\n";
    return false;
  }
  // Writing the parsed value evens out the layout; ordered_json keeps the keys in the order of the
  // source.
  return WriteText(to, j.dump(2) + "\n");
}

void Usage() {
  std::cerr << "usage: build-content [--src DIR] [--out DIR] [--no-audio] [--audio STORE,...] "
               "[--quiet]\n"
               "  Builds the content pack from the sources (default content/src -> content/pack).\n"
               "  --no-audio   write every file except the rendered audio\n"
               "  --audio LIST render audio only for these store ids (others untouched)\n";
}

}  // namespace

// Returns 0 on success, 1 when something failed to build and 2 for a wrong command line.
int main(int argc, char** argv) {
  Options opt;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the value after an option and moves i on, so the loop does not read that value as an
    // option.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        Usage();
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--src") {
      opt.src = next();
    } else if (a == "--out") {
      opt.out = next();
    } else if (a == "--no-audio") {
      opt.audio = false;
    } else if (a == "--audio") {
      std::stringstream list(next());
      std::string id;
      while (std::getline(list, id, ',')) opt.audioOnly.insert(id);
    } else if (a == "--quiet") {
      opt.verbose = false;
    } else {
      Usage();
      return 2;
    }
  }
  RenderSettings settings;
  // The process id keeps runs side by side apart; within the directory the file names are fixed
  // and are reused from song to song.
  fs::path work = fs::temp_directory_path() / ("build-content." + std::to_string(::getpid()));
  fs::create_directories(work);
  fs::create_directories(opt.out);
  bool ok = true;

  std::vector<CatalogueRow> rows;
  Json songs = Json::array();
  std::set<int> ids;
  std::set<std::string> stores;
  // A built song joins the catalogue unless its id or store id is taken.
  auto keep = [&](const fs::path& file, const Built& b) {
    // insert reports false for a value already present. The first song with an id or store id
    // keeps it, and the later one fails the build.
    if (!ids.insert(b.row.id).second || !stores.insert(b.row.storeID).second) {
      std::cerr << "error: " << file.string() << ": id or store id used twice\n";
      ok = false;
      return;
    }
    // Row and manifest entry are added together, so BuildAnalysedSong finds a song in both lists
    // or in neither.
    rows.push_back(b.row);
    songs.push_back(b.manifest);
  };
  for (const fs::path& file : SortedFiles(opt.src / "songs", ".song")) {
    Built b = BuildSong(opt, settings, file, work);
    if (!b.ok) {
      ok = false;
      continue;
    }
    keep(file, b);
  }
  // Runs after the loop above because these songs look up their audio among those already kept.
  for (const fs::path& file : SortedFiles(opt.src / "songs", ".analysed")) {
    Built b;
    if (!BuildAnalysedSong(file, rows, songs, &b)) {
      ok = false;
      continue;
    }
    keep(file, b);
  }
  // Both lists are put in id order. Ids are unique by now, so the order is fully determined and
  // the same in catalogue and manifest.
  std::sort(rows.begin(), rows.end(),
            [](const CatalogueRow& a, const CatalogueRow& b) { return a.id < b.id; });
  std::sort(songs.begin(), songs.end(),
            [](const Json& a, const Json& b) { return a["id"].get<int>() < b["id"].get<int>(); });

  Json clips = Json::array();
  // The call stands to the left of &&, so the remaining clips are still built after a failure.
  for (const fs::path& file : SortedFiles(opt.src / "sfx", ".song"))
    ok = BuildClip(opt, settings, file, work, &clips) && ok;

  if (ok) {
    WriteText(opt.out / "songs.tsv", CatalogueText(rows));
    WriteText(opt.out / "levels.tsv", UserLevelText(60, rows));
    // Same order of operands as for the clips: each table is checked even if the one before
    // failed.
    ok = CopyTable(opt.src / "quests.tsv", opt.out / "quests.tsv", 10) && ok;
    ok = CopyJson(opt.src / "config.json", opt.out / "config.json") && ok;
    ok = CopyJson(opt.src / "versions.json", opt.out / "versions.json") && ok;
    std::string loc, error;
    if (NormaliseLocalisation(ReadText(opt.src / "localization.csv"), &loc, &error)) {
      WriteText(opt.out / "localization.csv", loc);
    } else {
      std::cerr << "error: localization.csv: " << error << "\n";
      ok = false;
    }
    // Each string both selects the flag and names its file, so a change of spelling here also
    // changes the path in the pack.
    for (const char* lang : {"English", "Vietnamese", "Japanese", "Spainish", "Russian"}) {
      std::vector<std::uint8_t> png = FlagPng(lang);
      WriteBytes(opt.out / "flags" / (std::string(lang) + ".png"), png.data(), png.size());
    }
    Json manifest;
    // Records the settings that shaped the audio. Just the file name of the sound font is kept, so
    // the manifest does not depend on where it is installed.
    manifest["renderer"] = {{"soundFont", fs::path(settings.soundFont).filename().string()},
                            {"sampleRate", settings.sampleRate},
                            {"channels", 1},
                            {"synthGain", settings.synthGain},
                            {"songPeakDb", settings.peakDb},
                            {"lame", settings.lameArgs}};
    manifest["chart"] = {{"division", kChartDivision},
                         {"microsecondsPerQuarter", kChartTempo},
                         {"shortTicks", kShortTicks}};
    manifest["songs"] = songs;
    manifest["clips"] = clips;
    WriteText(opt.out / "manifest.json", manifest.dump(2) + "\n");
  }
  // Cleared after failed builds too, since a failed render or encode can leave files behind.
  fs::remove_all(work);
  if (!ok) {
    std::cerr << "build-content: failed\n";
    return 1;
  }
  if (opt.verbose) std::printf("build-content: %zu songs, %zu clips\n", rows.size(), clips.size());
  return 0;
}
