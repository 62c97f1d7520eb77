// The "My music" source: the MP3 and WAV files in the player's music folder, as songs.
#include "music/OwnMusicLibrary.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

#include "analysis/LevelAnalyzer.hpp"
#include "analysis/WavReader.hpp"
#include "host/core/AtomicFile.hpp"
#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"
#include "music/MidiSound.hpp"
#include "music/OwnMusicCache.hpp"
#include "music/TagReader.hpp"
#include "song/MidiFile.hpp"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
  // tolower is undefined for a negative argument, which a non-ASCII byte of a file name gives
  // where char is signed; hence the cast first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool IsSongFile(const fs::path& path) {
  // Goes by the name alone; Scan judges the contents afterwards with ProbeMidi or ProbeFile.
  const std::string ext = Lower(path.extension().string());
  return ext == ".mp3" || ext == ".wav" || OwnMusicLibrary::IsMidiFile(path);
}

// Why a MIDI file cannot make a level, or "" when it can.
std::string ProbeMidi(const fs::path& file) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) return "cannot be read";
  // Checked before the read, so an oversized file is never brought into memory.
  if (size > MidiFile::kMaxFileBytes) return "larger than 16 MB";
  const std::optional<std::string> bytes = host::ReadWholeFile(file);
  if (!bytes) return "cannot be read";
  const MidiFile::ReadResult read = MidiFile::Read(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
  if (!read) return "not a MIDI file: " + read.error;
  // One note-on in any track is enough and ends the search; a file with only tempo or text events
  // falls through to the reason at the end.
  for (const auto& track : read.file->Tracks()) {
    for (const MidiEvent& e : track) {
      if (e.IsNoteOn()) return {};
    }
  }
  return "holds no note";
}

// An audio file of the same name beside a MIDI file plays instead of its rendered sound.
bool HasAudioBeside(const fs::path& file) {
  // Extensions are tried as spelled, so where file names are case-sensitive "song.Mp3" beside
  // "song.mid" is not found.
  for (const char* ext : {".mp3", ".wav", ".MP3", ".WAV"}) {
    fs::path beside = file;
    beside.replace_extension(ext);
    std::error_code ec;
    // With an error code the check does not throw: a file that cannot be examined counts as
    // absent.
    if (fs::is_regular_file(beside, ec)) return true;
  }
  return false;
}

fs::path Home() {
  const char* home = std::getenv("HOME");
  // With HOME unset or empty the path is empty, and DefaultFolder ends up with the relative path
  // "Music".
  return home != nullptr && *home != '\0' ? fs::path(home) : fs::path();
}

std::vector<std::uint8_t> ReadHead(const fs::path& file, std::size_t limit) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes(limit);
  if (!in) return {};
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(limit));
  // Shrinks to what was really read, so a file shorter than `limit` gives all its bytes with no
  // zero padding behind them.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

// Length in bytes of the MPEG audio frame whose header is at `h`; 0 when it is no header.
std::size_t MpegFrameLength(const std::uint8_t* h) {
  // A header starts with eleven set bits: the whole first byte and the top three bits of the
  // second.
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return 0;
  const int version = (h[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
  const int layer = (h[1] >> 1) & 3;    // 1: III, 2: II, 3: I
  const int bitrateIndex = h[2] >> 4;
  const int rateIndex = (h[2] >> 2) & 3;
  // Reserved values are refused, and so is bitrate index 0 (free format), whose frame length the
  // header does not tell.
  if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
    return 0;
  }
  static constexpr int kRates[3] = {44100, 48000, 32000};
  int rate = kRates[rateIndex];
  // The table holds the MPEG 1 rates; MPEG 2 runs at half and 2.5 at a quarter of them, so 44100
  // becomes 22050 or 11025.
  if (version == 2) rate /= 2;
  if (version == 0) rate /= 4;
  static constexpr int kBitrates[2][3][15] = {
      {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
       {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
      {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
  const int layerIndex = 3 - layer;  // 0: I, 1: II, 2: III
  const int kbps = kBitrates[version == 3 ? 0 : 1][layerIndex][bitrateIndex];
  const int padding = (h[2] >> 1) & 1;
  if (layerIndex == 0) return static_cast<std::size_t>((12 * kbps * 1000 / rate + padding) * 4);
  // A layer III frame of MPEG 2 or 2.5 holds half the samples, hence 72. Example: FF FB 90 is MPEG
  // 1 layer III at 128 kbps and 44100 Hz without padding, so 144 * 128000 / 44100 gives 417 bytes;
  // with padding, 418.
  const int perFrame = (layerIndex == 2 && version != 3) ? 72 : 144;
  return static_cast<std::size_t>(perFrame * kbps * 1000 / rate + padding);
}

std::string ProbeMpeg(std::span<const std::uint8_t> head, std::size_t fileSize) {
  std::size_t at = TagReader::Id3v2Size(head);
  if (at >= fileSize) return "an MP3 tag with no audio after it";
  if (at >= head.size()) return {};  // a tag larger than we look at: the decoder decides
  // Two frames in a row, close to the start, as the decoder needs to lock on.
  const std::size_t searchEnd = std::min(head.size(), at + std::size_t{64 * 1024});
  // The bound keeps all four header bytes inside `head`, as MpegFrameLength does no check of its
  // own.
  for (std::size_t i = at; i + 4 <= searchEnd; ++i) {
    const std::size_t length = MpegFrameLength(head.data() + i);
    // Covers both 0, no header here, and lengths too small for a real frame; the search moves on
    // by one byte.
    if (length < 24) continue;
    const std::size_t next = i + length;
    // The second header lies outside what was read, so the first frame decides alone: it passes if
    // it ends within the file. A 300-byte file that starts with a 417-byte frame is "cut short".
    if (next + 4 > head.size()) return next <= fileSize ? std::string() : "cut short";
    // Without a second header where the first frame ends, the match was chance bytes, and the
    // search goes on from the next byte.
    if (MpegFrameLength(head.data() + next) != 0) return {};
  }
  return "no MP3 audio frames found";
}

std::string ProbeWav(const fs::path& file, std::span<const std::uint8_t> head,
                     std::size_t fileSize) {
  Result<DecodedAudio> read = WavReader::Read(head, file.filename().string());
  // When `head` already held the whole file, its error is final and a second read could change
  // nothing.
  if (!read && head.size() < fileSize) {
    // The header may lie beyond what was read (a large chunk before the samples).
    const std::vector<std::uint8_t> whole = ReadHead(file, fileSize);
    read = WavReader::Read(whole, file.filename().string());
  }
  if (!read) return read.Error();
  if (read->Frames() == 0) return "no samples";
  return {};
}

std::string Generic(const fs::path& path) {
  // Separators become '/' on every platform, so the sort order and the paths Find accepts do not
  // depend on the system.
  return path.generic_string();
}

}  // namespace

std::optional<fs::path> OwnMusicLibrary::FolderFromUserDirs(std::string_view text,
                                                            const fs::path& home) {
  return host::Platform::UserDirFromText(text, "XDG_MUSIC_DIR", home);
}

namespace {
// The process's music folder (the command line's); empty for the desktop's.
fs::path& ChosenFolder() {
  // Created on first use, so SetFolder may be called even during static initialisation.
  static fs::path folder;
  return folder;
}
}  // namespace

fs::path OwnMusicLibrary::Folder() {
  // An empty path marks "not set"; the default is then worked out anew on each call.
  return ChosenFolder().empty() ? DefaultFolder() : ChosenFolder();
}

void OwnMusicLibrary::SetFolder(fs::path folder) {
  ChosenFolder() = std::move(folder);
}

fs::path OwnMusicLibrary::AudioBeside(const fs::path& midiFile) {
  // Keep this list equal to HasAudioBeside's: Scan marks a MIDI song ready by that one, and this
  // one names the file. The first hit wins, so an .mp3 goes before a .wav.
  for (const char* ext : {".mp3", ".wav", ".MP3", ".WAV"}) {
    fs::path beside = midiFile;
    beside.replace_extension(ext);
    std::error_code ec;
    if (fs::is_regular_file(beside, ec)) return beside;
  }
  return {};
}

fs::path OwnMusicLibrary::DefaultFolder() {
  const fs::path home = Home();
  fs::path config;
  // A relative value is ignored, as the XDG base directory rules ask, and ~/.config is used.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') {
    config = xdg;
  } else {
    config = home / ".config";
  }
  if (const auto text = host::ReadWholeFile(config / "user-dirs.dirs")) {
    if (auto folder = FolderFromUserDirs(*text, home)) return *folder;
  }
  return home / "Music";
}

std::string OwnMusicLibrary::ProbeFile(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) return "cannot be read";
  // Told apart here, so that an empty `head` below can only mean a failed read.
  if (size == 0) return "empty file";
  const std::vector<std::uint8_t> head = ReadHead(file, 256 * 1024);
  if (head.empty()) return "cannot be read";
  // The contents choose the probe, not the extension: an MP3 named "song.wav" is still checked as
  // an MP3.
  if (WavReader::LooksLikeWav(head)) return ProbeWav(file, head, static_cast<std::size_t>(size));
  if (head.size() >= 3 && head[0] == 'I' && head[1] == 'D' && head[2] == '3') {
    return ProbeMpeg(head, static_cast<std::size_t>(size));
  }
  // Without an ID3 tag the very first byte must start a frame; only ProbeMpeg searches further in.
  if (head.size() >= 4 && MpegFrameLength(head.data()) != 0) {
    return ProbeMpeg(head, static_cast<std::size_t>(size));
  }
  return "not an MP3 or WAV file";
}

bool OwnMusicLibrary::IsMidiFile(const fs::path& file) {
  const std::string ext = Lower(file.extension().string());
  return ext == ".mid" || ext == ".midi" || ext == ".kar";
}

std::vector<OwnMusicSong> OwnMusicLibrary::Scan(const fs::path& folder) {
  std::vector<OwnMusicSong> songs;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return songs;
  const auto options = fs::directory_options::skip_permission_denied;
  fs::recursive_directory_iterator it(folder, options, ec);
  // A failed step sets `ec` and ends the walk; the songs found until then are kept and listed.
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Entries directly in the folder have depth 0, so files up to eight folders down are listed
    // and a folder at depth 8 is not entered. It must come before the `continue` below, or folders
    // would skip it.
    if (it.depth() >= kMaxDepth) it.disable_recursion_pending();
    // Separate from `ec`, so one unreadable entry is passed over without stopping the walk.
    std::error_code fileEc;
    if (!it->is_regular_file(fileEc) || !IsSongFile(it->path())) continue;
    OwnMusicSong song;
    song.file = it->path();
    song.relativeName = Generic(it->path().lexically_relative(folder));
    songs.push_back(std::move(song));
  }
  if (ec)
    host::Log::Warning("The music folder " + folder.string() +
                       " was not read to the end: " + ec.message());
  // Must come before the numbering below. The order is by byte value, so "Zoo.mp3" precedes
  // "abc.mp3".
  std::sort(songs.begin(), songs.end(), [](const OwnMusicSong& a, const OwnMusicSong& b) {
    return a.relativeName < b.relativeName;
  });
  const OnsetMethod method = LevelAnalyzer::OwnMusicMethod();
  for (std::size_t i = 0; i < songs.size(); ++i) {
    OwnMusicSong& song = songs[i];
    // Set before any `continue`, so unplayable songs have a number too and Find can use index - 1
    // as the position.
    song.index = static_cast<int>(i) + 1;
    const TrackTags tags = TagReader::ReadFile(song.file);
    song.title = tags.title.empty() ? song.file.stem().string() : tags.title;
    song.artist = tags.artist;
    // The cheap look comes first, so a file it refuses is never hashed.
    song.reason = IsMidiFile(song.file) ? ProbeMidi(song.file) : ProbeFile(song.file);
    if (!song.reason.empty()) {
      song.state = OwnMusicState::Unplayable;
      continue;
    }
    // The caches are keyed by contents, so a renamed or moved file keeps its level.
    song.contentHash = OwnMusicCache::ContentHash(song.file);
    if (song.contentHash.empty()) {
      song.state = OwnMusicState::Unplayable;
      // The file passed its probe but could not be read for hashing, for instance because it was
      // removed in between.
      song.reason = "cannot be read";
    } else if (IsMidiFile(song.file)) {
      // Its level is made from its notes at once; it waits only for its sound.
      std::error_code renderedEc;
      const bool rendered =
          fs::is_regular_file(MidiSound::CachedPath(song.contentHash), renderedEc);
      // With neither sound at hand the song stays New, its default state.
      if (rendered || HasAudioBeside(song.file)) song.state = OwnMusicState::Ready;
    } else if (auto failure = OwnMusicCache::LoadFailure(song.contentHash)) {
      // A failure recorded earlier for the same contents is looked up before a level, so the file
      // is not offered again.
      song.state = OwnMusicState::Unplayable;
      song.reason = *failure;
    } else if (OwnMusicCache::LoadLevel(song.contentHash, method)) {
      song.state = OwnMusicState::Ready;
    }
  }
  return songs;
}

Result<OwnMusicSong> OwnMusicLibrary::Find(const std::vector<OwnMusicSong>& songs,
                                           std::string_view id) {
  if (id.starts_with(kIdPrefix)) id.remove_prefix(kIdPrefix.size());
  // Must precede the digit test: all_of is true for an empty string, and stoi would throw on it.
  if (id.empty()) return Result<OwnMusicSong>::Fail("no song named after \"music:\"");
  const bool number =
      std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
  // At most eight digits always fit an int, so stoi cannot overflow. A number outside the list,
  // such as "1999" among 20 songs, is then tried as a name.
  if (number && id.size() < 9) {
    const int index = std::stoi(std::string(id));
    if (index >= 1 && index <= static_cast<int>(songs.size())) {
      return Result<OwnMusicSong>::Ok(songs[static_cast<std::size_t>(index) - 1]);
    }
  }
  // Exact names first, then names without the extension; two songs of one name are ambiguous.
  for (int pass = 0; pass < 2; ++pass) {
    const OwnMusicSong* match = nullptr;
    int matches = 0;
    for (const OwnMusicSong& song : songs) {
      const bool hit = pass == 0 ? (song.relativeName == id || song.file.filename() == id)
                                 : song.file.stem() == id;
      if (hit) {
        match = &song;
        ++matches;
      }
    }
    if (matches == 1) return Result<OwnMusicSong>::Ok(*match);
    if (matches > 1) {
      return Result<OwnMusicSong>::Fail("\"" + std::string(id) +
                                        "\" names more than one song; use its number or path");
    }
  }
  return Result<OwnMusicSong>::Fail("no song \"" + std::string(id) + "\" in the music folder (" +
                                    std::to_string(songs.size()) + " songs)");
}

ConfigSongDataItem OwnMusicLibrary::RecordOf(const OwnMusicSong& song) {
  ConfigSongDataItem record;
  record.id = 0;
  record.songName = song.title;
  record.author = song.artist;
  // Copies with the same contents share this id. An empty hash is harmless to substr and leaves
  // just "music-".
  record.storeID = "music-" + song.contentHash.substr(0, 16);
  record.levelUnlock = 1;
  record.songLoop = 1;
  record.urlNoteData.clear();
  record.urlAudioFile = song.file.string();
  // For a MIDI song both addresses name the same file; audio lying beside it is not looked up
  // here.
  if (IsMidiFile(song.file)) record.urlNoteData = song.file.string();
  record.gameSpeedBegin = 1.0f;
  record.gameSpeedIncrease = 0.3f;
  record.str_SongClip = "0";
  record.str_SongSpeed = "1";
  // Used for both speed and extra distance below, so the lead-in lasts one second for either kind:
  // 2400 at 2400 per second, or 1000 at 1000.
  const float distance = IsMidiFile(song.file) ? kMidiDistancePerSecond : kDistancePerSecond;
  record.beginDistanceBySecond = distance;
  record.addExtraDistance = distance;  // one second of travel before the first tile
  record.typeSong = "NORMAL";
  record.Category = kCategory;
  return record;
}
