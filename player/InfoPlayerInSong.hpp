// One row of a per-song ranking.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "util/JsonSerializer.hpp"

// A plain value holding one player's identity and results, registered as a JSON record.
class InfoPlayerInSong {
 public:
  std::string player_id;
  std::string player_name;
  std::int32_t star = 0;
  std::int32_t crown = 0;
  std::int32_t score = 0;

  InfoPlayerInSong() = default;
  // Takes crowns before stars, the reverse of the field order; both are integers, so swapped
  // arguments still compile.
  InfoPlayerInSong(std::string id, std::string name, std::int32_t crownCount,
                   std::int32_t starCount, std::int32_t bestScore)
      : player_id(std::move(id)),
        player_name(std::move(name)),
        star(starCount),
        crown(crownCount),
        score(bestScore) {}
};
TILES_JSON_RECORD(InfoPlayerInSong, player_id, player_name, star, crown, score);
