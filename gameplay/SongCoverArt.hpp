// A song's cover: two colours and the first letter of its title, the same every time for one
// song. Every screen that shows a cover asks here, so a drawn cover can replace it in one place.
#pragma once

#include <string>

#include "host/core/Math.hpp"

class ConfigSongDataItem;

struct SongCoverArt {
  host::Color top{0.45f, 0.30f, 0.85f, 1.0f};
  host::Color bottom{0.95f, 0.40f, 0.55f, 1.0f};
  std::string letter;  // one whole UTF-8 character, or empty

  static SongCoverArt For(const ConfigSongDataItem& song);
};
