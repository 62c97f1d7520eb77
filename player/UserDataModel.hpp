// The earlier version's save ("userdata"), read once to migrate its player.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/ScoreItemModel.hpp"
#include "util/JsonSerializer.hpp"

// Only diamond and listHighscore are taken over; the rest is read and dropped.
class UserDataModel {
 public:
  std::int32_t life = 0;
  std::int32_t diamond = 0;
  std::string user_id;
  std::string user_name;
  std::string email;
  std::vector<ScoreItemModel> listHighscore;
  std::vector<std::string> listBoughtSongs;
  bool isLoggedInFacebook = false;
  double timeStartCountdown = 0.0;
  std::string achievementPropertiesValueCSV;
  std::string achievementUnlockedAndClaimedCSV;
  std::string lastsyncDevice;
  std::int32_t dataVersion = 0;

  const std::string& GetUserId() const { return user_id; }
};
TILES_JSON_RECORD(UserDataModel, life, diamond, user_id, user_name, email, listHighscore,
                  listBoughtSongs, isLoggedInFacebook, timeStartCountdown,
                  achievementPropertiesValueCSV, achievementUnlockedAndClaimedCSV, lastsyncDevice,
                  dataVersion);
