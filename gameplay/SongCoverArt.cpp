// Song covers from the song's id and title.
#include "gameplay/SongCoverArt.hpp"

#include <algorithm>
#include <iterator>

#include "startup/ConfigSongDataItem.hpp"

// Picks two colours from fixed tables by the song's id and cuts the first character off its title,
// keeping no state between calls.
SongCoverArt SongCoverArt::For(const ConfigSongDataItem& song) {
  static constexpr host::Color kTops[] = {{0.45f, 0.30f, 0.85f, 1},
                                          {0.20f, 0.55f, 0.90f, 1},
                                          {0.95f, 0.45f, 0.30f, 1},
                                          {0.20f, 0.70f, 0.55f, 1},
                                          {0.85f, 0.30f, 0.55f, 1}};
  static constexpr host::Color kBottoms[] = {{0.95f, 0.40f, 0.55f, 1},
                                             {0.35f, 0.20f, 0.70f, 1},
                                             {0.98f, 0.78f, 0.25f, 1},
                                             {0.15f, 0.35f, 0.75f, 1},
                                             {0.40f, 0.20f, 0.60f, 1}};
  SongCoverArt art;
  const auto n = static_cast<std::size_t>(song.id < 0 ? -song.id : song.id);
  art.top = kTops[n % std::size(kTops)];
  // Halving the id first makes the bottom colour change at half the pace of the top one, so ten
  // ids in a row give ten different pairs. Id 7 takes top 2 and bottom 3.
  art.bottom = kBottoms[(n / 2) % std::size(kBottoms)];
  std::size_t len = 0;
  if (!song.songName.empty()) {
    const auto lead = static_cast<unsigned char>(song.songName[0]);
    // The lead byte tells how many bytes the character has; the cap below keeps a title cut off
    // mid-character within its own length.
    len = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    len = std::min(len, song.songName.size());
  }
  art.letter = song.songName.substr(0, len);
  return art;
}
