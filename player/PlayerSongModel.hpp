// One song's best result in the player record.
#pragma once

#include <cstdint>

#include "util/JsonSerializer.hpp"

class PlayerSongModel {
 public:
  std::int32_t id = -1;
  std::int32_t star = 0;
  std::int32_t crown = 0;
  std::int32_t score = 0;
  bool isFavourite = false;  // saved, never set: favourites live in the record's list

  PlayerSongModel() = default;
  PlayerSongModel(std::int32_t songId, std::int32_t crownCount, std::int32_t starCount,
                  std::int32_t bestScore)
      : id(songId), star(starCount), crown(crownCount), score(bestScore) {}

  bool operator==(const PlayerSongModel&) const = default;
};
TILES_JSON_RECORD(PlayerSongModel, id, star, crown, score, isFavourite);
