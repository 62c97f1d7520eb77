// Global ranking answers with their stored fallback, and the friends' rankings.
#include "online/LevelRankingService.hpp"

#include <algorithm>

#include "host/core/Log.hpp"
#include "host/core/Settings.hpp"
#include "online/ParseClient.hpp"
#include "player/PlayerDataService.hpp"

void LevelRankingService::GetGlobalRankingData(bool isUpdateNew, int limit, int skipIndex,
                                               GlobalCallback callback) {
  if (globalRankingData && !isUpdateNew) {
    if (callback) callback(&*globalRankingData);
    return;
  }
  nlohmann::json params;
  params["skip_index"] = skipIndex;
  params["limit"] = limit;
  const PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  params["user_id"] = player != nullptr ? player->facebook_id : std::string();
  // The ranking value: crowns first, then stars.
  std::int64_t ranking = 0;
  if (player != nullptr) {
    ranking = static_cast<std::int64_t>(player->GetTotalCrown()) * 10000 + player->GetTotalStar();
  }
  params["total_ranking"] = ranking;
  ParseClient::Instance().CallFunction(
      "GetGlobalRanking", std::move(params),
      [this, callback = std::move(callback)](const CloudAnswer& answer) {
        if (!answer.ok) {
          host::Log::Error("GetGlobalRankingData: Result PARSE failted " + answer.error);
          host::Log::Warning("Lay du lieu cache");
          FallBack(callback);
          return;
        }
        GlobalRankingData data;
        std::string error;
        if (!JsonSerializer::FromJson(answer.result, data, &error)) {
          host::Log::Error("GetGlobalRankingData: the answer does not decode: " + error);
          if (callback) callback(nullptr);
          return;
        }
        host::Settings::SetString(kGlobalRankingKey, JsonSerializer::Serialize(data));
        host::Settings::Save();
        globalRankingData = std::move(data);
        if (callback) callback(&*globalRankingData);
      });
}

void LevelRankingService::FallBack(const GlobalCallback& callback) {
  const std::string stored = host::Settings::GetString(kGlobalRankingKey);
  if (!stored.empty()) {
    if (auto data = JsonSerializer::Deserialize<GlobalRankingData>(stored)) {
      globalRankingData = std::move(*data);
      if (callback) callback(&*globalRankingData);
      return;
    }
    host::Log::Warning("GlobalRankingData cannot be read; no stored ranking");
  }
  if (callback) callback(nullptr);
}

void LevelRankingService::QueryLevelRankFriendsInParse(std::vector<std::string> friendsId,
                                                       std::function<void(bool)> onComplete) {
  for (const std::string& id : listFriendTester) {
    if (std::find(friendsId.begin(), friendsId.end(), id) == friendsId.end()) {
      friendsId.push_back(id);
    }
  }
  nlohmann::json params;
  params["friends_id"] = friendsId;
  ParseClient::Instance().CallFunction(
      "QueryLevelRankFriendsInParse", std::move(params),
      [this, onComplete = std::move(onComplete)](const CloudAnswer& answer) {
        if (!answer.ok) {
          host::Log::Error("GetGlobalRankingData: Result PARSE failted " + answer.error);
          if (onComplete) onComplete(false);
          return;
        }
        CloudFriendDataResult result;
        std::string error;
        if (!JsonSerializer::FromJson(answer.result, result, &error)) {
          host::Log::Error("QueryLevelRankFriendsInParse: the answer does not decode: " + error);
          return;
        }
        dicFriend = std::move(result.data);
        isSyncNew = true;
        if (onComplete) onComplete(true);
      });
}

std::vector<OnePlayerRankingData> LevelRankingService::GetDescFriendList() const {
  std::vector<OnePlayerRankingData> list;
  for (const auto& [id, friendData] : dicFriend) list.push_back(friendData);
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return a.totalRanking > b.totalRanking; });
  return list;
}
