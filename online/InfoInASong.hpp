// One song's friends ranking: its players in ranking order and the player's own place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/InfoPlayerInSong.hpp"
#include "util/JsonSerializer.hpp"

class InfoInASong {
 public:
  std::int32_t songId = 0;
  std::int32_t rankMe = -1;     // the player's 0-based place, -1 when absent
  std::int32_t rankMeOld = -1;  // the place before the last own update
  std::vector<InfoPlayerInSong> listPlayer;

  // Another player's entry: replaced when the id is there, else appended (not sorted).
  void AddOrUpdatePlayer(const InfoPlayerInSong& player);
  // The player's own entry: more crowns take crowns and stars, else more stars take the stars,
  // and a higher score is taken on its own. True when anything changed (then sorted and placed).
  bool AddorUpdateMeScore(const InfoPlayerInSong& me);
  // Sorts by the player order and finds `meId`'s place.
  void Refresh(const std::string& meId);
};
TILES_JSON_RECORD(InfoInASong, songId, rankMe, rankMeOld, listPlayer);
