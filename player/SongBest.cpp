// What a run leaves as a song's best.
#include "player/SongBest.hpp"

// Merges a finished run into the stored best and reports whether anything changed.
SongBest SongBest::After(const PlayerSongModel& before, std::int32_t songId, std::int32_t crown,
                         std::int32_t star, std::int32_t score) {
  SongBest out;
  if (before.id < 0) {
    out.best = PlayerSongModel(songId, crown, star, score);
    out.best.isFavourite = before.isFavourite;
    out.changed = true;
    return out;
  }
  out.best = before;
  PlayerSongModel& best = out.best;
  if (best.score < score) {
    best.score = score;
    out.changed = true;
  }
  // Tested before the crowns are raised: a best of 1 crown, 3 stars then a run of 2 crowns, 1 star
  // leaves 1 star.
  if (best.star != star && (best.crown < crown || best.star < star)) {
    best.star = star;
    out.changed = true;
  }
  if (best.crown < crown) {
    best.crown = crown;
    out.changed = true;
  }
  return out;
}
