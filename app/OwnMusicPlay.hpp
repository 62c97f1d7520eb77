// `tiles --list-music` and `tiles --play music:...`: the player's own music on the command line,
// and the analysis the level loader uses for songs without note data.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "app/Options.hpp"
#include "startup/ConfigSongDataItem.hpp"
#include "util/Result.hpp"

class LevelLoader;

// The sound of a note file: an audio file of the same name beside it, or the file's own sound,
// rendered on a worker thread once (progress in the log) and then taken from the cache.
Result<std::filesystem::path> SoundOfNoteFile(const std::filesystem::path& notes);

// Prints the songs of the music folder with their state; the exit code.
int ListOwnMusic(const Options& options);

class OwnMusicPlay {
 public:
  // `play` names a song of the music folder ("music:...").
  static bool Names(std::string_view play);

  // Finds the song `options.play` names. 0, or the exit code after printing why it cannot be
  // played (no such song: 2; a file that cannot be decoded: 1).
  int Choose(const Options& options);
  // The chosen song's record (null before Choose succeeded).
  std::shared_ptr<const ConfigSongDataItem> record;

  // Gives the loader its analysis for songs without note data (the catalogue's, or the own
  // music's with its cache) and, for an own song, its file.
  void SetUp(LevelLoader& loader) const;

 private:
  std::filesystem::path file_;
  std::filesystem::path sound_;  // a MIDI file's sound
};
