// The song list's search: a song matches when its title or author holds every word typed.
#pragma once

#include <string>
#include <string_view>

class ConfigSongDataItem;

class SongSearch {
 public:
  // Upper-case ASCII letters folded to lower case; other bytes as they are (so any script
  // matches itself).
  static std::string Fold(std::string_view text);
  // True for an empty or blank query; otherwise every space-separated word of the query must
  // occur in the title or in the author.
  static bool Matches(const ConfigSongDataItem& song, std::string_view query);
};
