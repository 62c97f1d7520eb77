// The real game-server provider: the game-server client, the friends and global rankings, the
// challenge list and objects stored on the backend.
#pragma once

#include <map>
#include <string>

#include "menus/Providers.hpp"

class OnlineGameServer : public GameServerProvider {
 public:
  void Initial() override;
  // Sends nothing: the session is made with the first call that needs one.
  void LoginAsGuest() override {}
  void AddOrUpdateMeScore(std::int32_t songId, std::int32_t crown, std::int32_t star,
                          std::int32_t score) override;
  bool RankingIsInit() override;
  std::optional<std::string> BeatenPlayerName(std::int32_t songId) override;
  std::int32_t RankMeBySong(std::int32_t songId) override;
  std::optional<std::int32_t> GlobalRankIndexMe() override;
  void RequestGlobalRanking(Done refreshed) override;
  void SortGlobally(std::int32_t score, std::int32_t totalUser, const std::string& challengeType,
                    Text onSuccess, Text onFailure) override;
  std::int32_t ChallengeTotalUser() override;
  void ChallengePostScore(std::int32_t score) override;
  void SaveObject(const std::string& className, const std::map<std::string, std::string>& fields,
                  Stored done) override;
};
