// The game server as the screens and the start-up reach it.
#include "onlineui/OnlineGameServer.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "online/ChallengeService.hpp"
#include "online/GlobalService.hpp"
#include "online/LevelRankingService.hpp"
#include "online/ParseClient.hpp"
#include "onlineui/ChallengeListView.hpp"

// Forwards the provider's calls to the ranking, challenge and backend singletons and keeps no
// state of its own. What it adds is translation: absent results become nullopt, a 64-bit count is
// narrowed, and callbacks are wrapped to the shape the caller knows. Initial sets up GlobalService
// before the ranking store.
void OnlineGameServer::Initial() {
  GlobalService::Instance()->Initial();
  // The friends ranking reads the player record and its cache here, once the record is loaded;
  // a run's end adds the player's score to it (and warns when it never started).
  LevelRankingService::Instance().Initial();
}

void OnlineGameServer::AddOrUpdateMeScore(std::int32_t songId, std::int32_t crown,
                                          std::int32_t star, std::int32_t score) {
  LevelRankingService::Instance().AddorUpdateMeScore(songId, crown, star, score);
}

bool OnlineGameServer::RankingIsInit() {
  return LevelRankingService::Instance().IsInit();
}

// The name is copied into the result, so the caller holds nothing that belongs to the store;
// nullopt means no beaten player was found.
std::optional<std::string> OnlineGameServer::BeatenPlayerName(std::int32_t songId) {
  const auto beaten = LevelRankingService::Instance().GetYouBeatPlayerBySong(songId);
  if (!beaten) return std::nullopt;
  return beaten->player_name;
}

std::int32_t OnlineGameServer::RankMeBySong(std::int32_t songId) {
  return LevelRankingService::Instance().GetRankMeBySong(songId);
}

// Reads only what the store already holds and sends no request; nullopt means there is no global
// data yet.
std::optional<std::int32_t> OnlineGameServer::GlobalRankIndexMe() {
  const auto& data = LevelRankingService::Instance().globalRankingData;
  if (!data) return std::nullopt;
  return data->index_me;
}

void OnlineGameServer::RequestGlobalRanking(Done refreshed) {
  // The ranking pointer is ignored, so refreshed tells the caller that the request has ended, not
  // that it brought data. An empty refreshed is allowed.
  LevelRankingService::Instance().GetGlobalRankingData(
      true, 50, 0, [refreshed = std::move(refreshed)](const GlobalRankingData*) {
        if (refreshed) refreshed();
      });
}

void OnlineGameServer::SortGlobally(std::int32_t score, std::int32_t totalUser,
                                    const std::string& challengeType, Text onSuccess,
                                    Text onFailure) {
  ChallengeService::Instance().SortGlobally(score, totalUser, challengeType, std::move(onSuccess),
                                            std::move(onFailure));
}

std::int32_t OnlineGameServer::ChallengeTotalUser() {
  const std::int64_t n = ChallengeService::Instance().currentTotalUser;
  // The comparison is made in 64 bits before narrowing, so 3,000,000,000 users come out as
  // 2,147,483,647 instead of wrapping to a negative number.
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(n, std::numeric_limits<std::int32_t>::max()));
}

void OnlineGameServer::ChallengePostScore(std::int32_t score) {
  ChallengeListView::PostScore(score);
}

void OnlineGameServer::SaveObject(const std::string& className,
                                  const std::map<std::string, std::string>& fields, Stored done) {
  // Starting from an explicit object makes an empty field map {} and not null. Values go in as
  // JSON strings, so a field "12" is stored as text, not as a number.
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [name, value] : fields) object[name] = value;
  ParseClient::Instance().SaveObject(className, std::move(object),
                                     [done = std::move(done)](const CloudAnswer& answer) {
                                       if (done) done(answer.ok, answer.error);
                                     });
}
