// The rankings' store and requests: the friends' per-song rankings (kept in "LocalRankCache"),
// the global ranking with its stored answer for offline use, and the friends request.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/core/Singleton.hpp"
#include "online/AllSongRanking.hpp"
#include "online/Types.hpp"

class LevelRankingService : public host::Singleton<LevelRankingService> {
 public:
  static constexpr const char* kGlobalRankingKey = "GlobalRankingData";
  static constexpr const char* kCacheFile = "LocalRankCache";

  // ---- the friends-ranking store
  // Loads the player's entry and the stored rankings and rebuilds them; the start-up sequence
  // does not call it, so a normal run keeps the store empty.
  void Initial();
  void OnLoadLocal();
  void LoadPlayerMe();
  void LoadLocalFromCache();
  // Adds the player and every friend's songs to the per-song lists, then sorts and places.
  void UpdateNewRankingData(const std::vector<OnePlayerRankingData>& friends);
  void RefreshRankingData();
  // Saves the store and tells the screens ("FinishSyncLevelRanking").
  void FinishParseUpdate();
  void SaveToLocal();
  std::int32_t GetRankMeBySong(std::int32_t songId) const;
  // The entry just below the player on the song when the player's place improved (or is new).
  std::optional<InfoPlayerInSong> GetYouBeatPlayerBySong(std::int32_t songId) const;
  // After a run: the player's own entry of the song, by the update rule of InfoInASong.
  void AddorUpdateMeScore(std::int32_t songId, std::int32_t crown, std::int32_t star,
                          std::int32_t score);
  bool IsInit() const { return isInitial; }
  bool IsFacebookLogin() const;

  // ---- requests
  using GlobalCallback = std::function<void(const GlobalRankingData*)>;
  // With an answer held and `isUpdateNew` false: `callback` at once with it. Otherwise sends
  // "GetGlobalRanking"; a failure falls back to the stored answer ("GlobalRankingData"), else
  // calls back with nothing. The callback runs once, on the main thread.
  void GetGlobalRankingData(bool isUpdateNew, int limit, int skipIndex, GlobalCallback callback);
  // Sends "QueryLevelRankFriendsInParse" with `friendsId` plus every tester id; a good answer
  // rebuilds the store from the friends, saves it and calls onComplete(true); a failure
  // onComplete(false); an answer that does not decode nothing.
  void QueryLevelRankFriendsInParse(std::vector<std::string> friendsId,
                                    std::function<void(bool)> onComplete);
  void AddFriendTester(std::vector<std::string> ids) { listFriendTester = std::move(ids); }

  // The friends (and the player once initialised), highest ranking value first.
  std::vector<OnePlayerRankingData> GetDescFriendList() const;

  bool isInitial = false;
  std::optional<AllSongRanking> infoAllSong;
  std::optional<OnePlayerRankingData> playerMe;
  std::optional<GlobalRankingData> globalRankingData;
  std::vector<std::string> listFriendTester;
  bool isSyncNew = false;
  bool debugLocal = false;

 private:
  void FallBack(const GlobalCallback& callback);
  void RefreshPlayerMeTotals();
};
