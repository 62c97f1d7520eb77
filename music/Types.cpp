// Names of the own-music states, as the listing prints them.
#include "music/Types.hpp"

const char* ToString(OwnMusicState state) {
  switch (state) {
    case OwnMusicState::New:
      return "new";
    case OwnMusicState::Ready:
      return "ready";
    case OwnMusicState::Unplayable:
      return "unplayable";
  }
  return "unknown";
}
