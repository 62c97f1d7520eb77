// Records of the game-server client: its settings, a function's answer, and the answer records.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "player/PlayerSongModel.hpp"
#include "util/JsonSerializer.hpp"

// Where the game server is and the client's keys. Off (empty url) by default: the game then
// sends nothing and the online screens show their stored or waiting states.
struct ServerSettings {
  std::string url;  // the Parse address, e.g. http://127.0.0.1:1337/parse
  std::string appId;
  std::string restKey;
  long timeoutSeconds = 10;  // every request ends by then

  bool enabled() const { return !url.empty() && !appId.empty() && !restKey.empty(); }
};

// One call's outcome, as the main thread gets it.
struct CloudAnswer {
  bool ok = false;
  nlohmann::json result;  // the "result" member of a good answer
  int code = 0;           // the server's error code, when its error body had one
  std::string error;      // readable reason of a failure
};

class GlobalRankingPlayer {
 public:
  std::int32_t level = 0;
  std::int64_t total_ranking = 0;
  std::int32_t total_crown = 0;
  std::int64_t total_star = 0;
  std::string user_id;
  std::string user_name;
};
TILES_JSON_RECORD(GlobalRankingPlayer, level, total_ranking, total_crown, total_star, user_id,
                  user_name);

class GlobalRankingData {
 public:
  std::vector<GlobalRankingPlayer> data;
  std::string extra;
  std::int32_t index_me = 0;
  std::int32_t result_code = 0;
  std::int64_t server_time = 0;
};
TILES_JSON_RECORD(GlobalRankingData, data, extra, index_me, result_code, server_time);

class OnePlayerRankingData {
 public:
  std::string id;
  std::string name;
  std::int32_t level = 0;
  std::int32_t totalStar = 0;
  std::int32_t totalCrown = 0;
  std::int64_t totalRanking = 0;
  std::string oneSignalToken;
  std::string oneSignalUserId;
  std::map<std::int32_t, PlayerSongModel> rank;  // song id -> the friend's best
};
TILES_JSON_RECORD(OnePlayerRankingData, id, name, level, totalStar, totalCrown, totalRanking,
                  oneSignalToken, oneSignalUserId, rank);

class CloudFriendDataResult {
 public:
  std::int32_t result_code = 0;
  std::string extra;
  std::map<std::string, OnePlayerRankingData> data;
  std::int64_t server_time = 0;
};
TILES_JSON_RECORD(CloudFriendDataResult, result_code, extra, data, server_time);

// One row of the top players.
class UserCollectGrownModel {
 public:
  std::string fbId;
  std::string userName;
  std::int32_t totalGrown = 0;
  std::int32_t totalStar = 0;
  std::string linlAvatar;
};
TILES_JSON_RECORD(UserCollectGrownModel, fbId, userName, totalGrown, totalStar, linlAvatar);

class TopQuery {
 public:
  std::vector<UserCollectGrownModel> data;
};
TILES_JSON_RECORD(TopQuery, data);

// One row of the daily challenge leaderboard.
class UserCollectChallengeModel {
 public:
  std::string fbId;
  std::string userName = "guest";
  std::int32_t score = 0;
  std::string linlAvatar;
};
