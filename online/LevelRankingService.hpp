// The rankings' store and requests: the global ranking (with its stored answer for offline use)
// and the friends' rankings.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/core/Singleton.hpp"
#include "online/Types.hpp"

class LevelRankingService : public host::Singleton<LevelRankingService> {
 public:
  static constexpr const char* kGlobalRankingKey = "GlobalRankingData";

  using GlobalCallback = std::function<void(const GlobalRankingData*)>;
  // With an answer held and `isUpdateNew` false: `callback` at once with it. Otherwise sends
  // "GetGlobalRanking"; a failure falls back to the stored answer ("GlobalRankingData"), else
  // calls back with nothing. The callback runs once, on the main thread.
  void GetGlobalRankingData(bool isUpdateNew, int limit, int skipIndex, GlobalCallback callback);
  // Sends "QueryLevelRankFriendsInParse" with `friendsId` plus every tester id; a good answer
  // replaces the friends and calls onComplete(true), a failure onComplete(false).
  void QueryLevelRankFriendsInParse(std::vector<std::string> friendsId,
                                    std::function<void(bool)> onComplete);
  void AddFriendTester(std::vector<std::string> ids) { listFriendTester = std::move(ids); }

  // The friends list, highest ranking value first (the friends order).
  std::vector<OnePlayerRankingData> GetDescFriendList() const;

  std::optional<GlobalRankingData> globalRankingData;
  std::map<std::string, OnePlayerRankingData> dicFriend;
  std::vector<std::string> listFriendTester;
  bool isSyncNew = false;

 private:
  void FallBack(const GlobalCallback& callback);
};
