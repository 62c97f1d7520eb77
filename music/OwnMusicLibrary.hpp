// The "My music" source: the MP3 and WAV files in the player's music folder, as songs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "music/Types.hpp"
#include "startup/ConfigSongDataItem.hpp"
#include "util/Result.hpp"

class OwnMusicLibrary {
 public:
  // Catalogue category of the player's own songs (the catalogue's own are 1 to 3).
  static constexpr int kCategory = 4;
  // Prefix of an own song's id on the command line and of its store id.
  static constexpr std::string_view kIdPrefix = "music:";
  // Files below this many folders under the music folder are not looked at.
  static constexpr int kMaxDepth = 8;
  // Board travel per second of an own song's level: 480 (a short tile) over the analysis'
  // closest spacing of onsets (0.2 s), so the closest rows just touch.
  static constexpr float kDistancePerSecond = 2400.0f;

  // The player's music folder as `xdg-user-dir MUSIC` finds it: XDG_MUSIC_DIR in
  // $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when unset), "$HOME/..." expanded; else ~/Music.
  static std::filesystem::path DefaultFolder();
  // The music folder this game reads: the one SetFolder gave (--music-dir), else DefaultFolder.
  static std::filesystem::path Folder();
  // Empty goes back to the default.
  static void SetFolder(std::filesystem::path folder);
  // The MP3 or WAV file of the MIDI file's name beside it (played instead of its rendered
  // sound); empty when there is none.
  static std::filesystem::path AudioBeside(const std::filesystem::path& midiFile);

  // The folder line of user-dirs.dirs text; nullopt when it has none. `home` replaces $HOME.
  static std::optional<std::filesystem::path> FolderFromUserDirs(std::string_view text,
                                                                 const std::filesystem::path& home);

  // Board travel per second an own MIDI file's level starts from (its placement raises it to
  // what its closest rows need).
  static constexpr float kMidiDistancePerSecond = 1000.0f;

  // True for .mid, .midi and .kar files (any letter case): songs whose level is made from their
  // notes and whose sound is rendered from them (or taken from audio of their name beside them).
  static bool IsMidiFile(const std::filesystem::path& file);

  // Every .mp3, .wav, .mid, .midi and .kar (any letter case) under `folder`, sorted by relative
  // path, each with its title, state and (for files that cannot be played) the reason. Never
  // throws; a missing folder gives an empty list.
  static std::vector<OwnMusicSong> Scan(const std::filesystem::path& folder);

  // Why the file cannot be decoded, from a look at its header; empty when it looks playable.
  static std::string ProbeFile(const std::filesystem::path& file);

  // The song `id` names: its 1-based index, its file name, its file name without extension or
  // its relative path (the "music:" prefix is optional). Fails with the reason otherwise.
  static Result<OwnMusicSong> Find(const std::vector<OwnMusicSong>& songs, std::string_view id);

  // The catalogue record the game plays an own song with: no note address (its level comes
  // from the audio; a MIDI file's address is the file itself), one segment at speed 1,
  // category kCategory.
  static ConfigSongDataItem RecordOf(const OwnMusicSong& song);
};
