// Records of the player's own music: the tags of a file and one song of the "My music" source.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// What a song file's tags say; empty fields where they say nothing.
struct TrackTags {
  std::string title;   // UTF-8
  std::string artist;  // UTF-8
};

// Where one file of the music folder stands.
enum class OwnMusicState : int {
  New = 0,         // playable; analysed on its first play
  Ready = 1,       // its level is in the cache: it starts at once
  Unplayable = 2,  // the file cannot be decoded; `reason` says why
};

// One song of the "My music" source.
struct OwnMusicSong {
  int index = 0;               // 1-based, in the listing's order (by relative path)
  std::filesystem::path file;  // absolute path
  std::string relativeName;    // path inside the music folder, '/'-separated
  std::string title;           // from the tags, else the file name without its extension
  std::string artist;          // from the tags; may be empty
  OwnMusicState state = OwnMusicState::New;
  std::string reason;       // why the file cannot be played (Unplayable only)
  std::string contentHash;  // SHA-256 of the file, hex; empty when it could not be read
};

const char* ToString(OwnMusicState state);
