// `tiles --list-music` and `tiles --play music:...`: the player's own music on the command line,
// and the analysis the level loader uses for songs without note data.
#include "app/OwnMusicPlay.hpp"

#include <chrono>
#include <cstdio>
#include <thread>

#include "host/core/Log.hpp"
#include "loader/LevelAnalyzerSongAnalyzer.hpp"
#include "loader/LevelLoader.hpp"
#include "music/MidiSound.hpp"
#include "music/OwnMusicAnalyzer.hpp"
#include "music/OwnMusicLibrary.hpp"

namespace fs = std::filesystem;

namespace {

// A name from the music folder as one line of the listing: control characters (a newline in a
// file name) shown escaped, never printed as they are.
std::string OneLine(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // Plain char may be signed, and a UTF-8 byte such as 0xc3 would then be negative and pass the
    // test below 0x20. As unsigned it is 195, so accented names print unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      // Four characters and the terminator fit: a newline becomes \x0a.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

// Listing and playing both resolve the folder here, so without a change to the folder or its files
// the N shown by one is looked up in the same scan by the other.
fs::path MusicFolder(const Options& options) {
  return options.musicDir.empty() ? OwnMusicLibrary::Folder() : fs::path(options.musicDir);
}

}  // namespace

Result<fs::path> SoundOfNoteFile(const fs::path& notes) {
  // Checked before the job exists, so a note file with its own recording is never rendered.
  if (const fs::path beside = OwnMusicLibrary::AudioBeside(notes); !beside.empty()) {
    host::Log::Info("Playing the audio beside the note file: " + beside.string());
    return Result<fs::path>::Ok(beside);
  }
  MidiSound::Job job(notes);
  if (job.FromCache()) host::Log::Info("The note file's sound comes from the cache");
  // Bounded: an hour of music renders in well under this.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  // -1 matches no tenth, so the first pass logs even at 0%.
  int shown = -1;
  // Blocks the calling thread, polling every 20 ms. The steady clock keeps the limit unaffected by
  // changes to the system time.
  while (!job.Done() && std::chrono::steady_clock::now() < limit) {
    const int percent = static_cast<int>(job.Progress() * 100.0f);
    // One log line per tenth: 37% and 39% both give 3 and log once, 41% gives 4 and logs again.
    if (percent / 10 != shown) {
      shown = percent / 10;
      host::Log::Info("Rendering the note file's sound: " + std::to_string(percent) + "%");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Done is tested first: the error and the sound path are read only from a finished job.
  if (!job.Done()) return Result<fs::path>::Fail("its sound took too long to render");
  if (!job.Error().empty()) return Result<fs::path>::Fail(job.Error());
  if (!job.FromCache())
    host::Log::Info("The note file's sound is rendered: " + job.Sound().string());
  return Result<fs::path>::Ok(job.Sound());
}

int ListOwnMusic(const Options& options) {
  const fs::path folder = MusicFolder(options);
  const std::vector<OwnMusicSong> songs = OwnMusicLibrary::Scan(folder);
  std::printf("My music: %s (%zu songs)\n", folder.c_str(), songs.size());
  for (const OwnMusicSong& song : songs) {
    std::string title = song.title;
    if (!song.artist.empty()) title += " - " + song.artist;
    std::printf("%4d  %-10s  %s  (%s)", song.index, ToString(song.state), OneLine(title).c_str(),
                OneLine(song.relativeName).c_str());
    if (song.state == OwnMusicState::Unplayable) {
      std::printf(": %s", OneLine(song.reason).c_str());
    }
    std::printf("\n");
  }
  // An empty folder is still a successful listing, with exit code 0.
  if (songs.empty()) {
    std::printf(
        "No .mp3, .wav, .mid, .midi or .kar files there; --music-dir DIR names another "
        "folder.\n");
  } else {
    std::printf("Play one with: tiles --play music:N (or music:FILE-NAME)\n");
  }
  return 0;
}

// Tests the prefix only; whether such a song exists is settled in Choose.
bool OwnMusicPlay::Names(std::string_view play) {
  return play.starts_with(OwnMusicLibrary::kIdPrefix);
}

int OwnMusicPlay::Choose(const Options& options) {
  const fs::path folder = MusicFolder(options);
  const std::vector<OwnMusicSong> songs = OwnMusicLibrary::Scan(folder);
  Result<OwnMusicSong> found = OwnMusicLibrary::Find(songs, options.play);
  if (!found) {
    std::fprintf(stderr, "tiles: %s: %s\n", folder.c_str(), found.Error().c_str());
    return 2;
  }
  if (found->state == OwnMusicState::Unplayable) {
    std::fprintf(stderr, "tiles: %s cannot be played: %s\n", found->relativeName.c_str(),
                 found->reason.c_str());
    return 1;
  }
  // Set before the sound is sought, so a failed render leaves file_ filled while record is still
  // null. Call SetUp only after Choose returned 0.
  file_ = found->file;
  if (OwnMusicLibrary::IsMidiFile(file_)) {
    const Result<fs::path> sound = SoundOfNoteFile(file_);
    if (!sound) {
      std::fprintf(stderr, "tiles: %s has no sound: %s\n", found->relativeName.c_str(),
                   sound.Error().c_str());
      return 1;
    }
    sound_ = *sound;
  }
  // Assigned last, so a first call that fails leaves it null.
  record = std::make_shared<const ConfigSongDataItem>(OwnMusicLibrary::RecordOf(*found));
  return 0;
}

void OwnMusicPlay::SetUp(LevelLoader& loader) const {
  // Both live as long as the process: a loader may poll them until its last frame.
  static LevelAnalyzerSongAnalyzer catalogueAnalysis;
  static OwnMusicAnalyzer ownMusicAnalysis;
  // No file means Choose picked nothing, so the run is a catalogue song and the loader's local
  // paths stay untouched.
  if (file_.empty()) {
    loader.songAnalyzer = &catalogueAnalysis;
    return;
  }
  loader.songAnalyzer = &ownMusicAnalysis;
  loader.localAudioFile = file_;
  // For a note file the two roles split: the chosen file supplies the notes, and its sound
  // replaces it as the audio set just above.
  if (!sound_.empty()) {
    loader.localNoteFile = file_;
    loader.localAudioFile = sound_;
  }
}
