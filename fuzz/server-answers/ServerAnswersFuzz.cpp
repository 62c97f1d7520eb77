// Fuzz target: any bytes as a game-server answer body (with a good and an error status), then
// its result through every decoder the client has: best scores, the daily leaderboard and the
// ranking records. A decoded answer must hold what the rules allow.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/core/Log.hpp"
#include "online/ChallengeService.hpp"
#include "online/ParseClient.hpp"
#include "online/Types.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  host::Log::SetLevel(host::LogLevel::Error);
  const std::string body(reinterpret_cast<const char*>(data), size);
  for (const long status : {200L, 400L}) {
    const CloudAnswer answer = ParseClient::Decode(status, body, "", "result");
    if (!answer.ok) {
      if (answer.error.empty()) __builtin_trap();  // a failure always says why
      continue;
    }
    if (status != 200) __builtin_trap();
    ChallengeBestScore scores;
    for (const bool first : {false, true}) {
      ChallengeService::ApplyScores(answer.result, first, scores);
      if (scores.beginner < 0 || scores.skilled < 0 || scores.master < 0) __builtin_trap();
    }
    for (const char* mode : {"beginner", "skilled", "master"}) {
      if (const auto leaders = ChallengeService::DecodeLeaders(answer.result, mode)) {
        if (leaders->entries.empty()) __builtin_trap();
        for (const auto& e : leaders->entries) {
          if (e.score < 0) __builtin_trap();
        }
      }
    }
    GlobalRankingData ranking;
    JsonSerializer::FromJson(answer.result, ranking);
    CloudFriendDataResult friends;
    JsonSerializer::FromJson(answer.result, friends);
  }
  return 0;
}
