// The challenge modes' requests: best scores (own and world), posting a run, the player count,
// the global placing, the daily leaderboard and the weekly reward check.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/core/Singleton.hpp"
#include "online/ChallengeBestScore.hpp"
#include "online/Types.hpp"

class ChallengeService : public host::Singleton<ChallengeService> {
 public:
  static constexpr const char* kMyScoreKey = "CHALLENGE_MYSCORE";
  static constexpr const char* kWorldScoreKey = "CHALLENGE_WORLDSCORE";
  // Bests of runs the server saw start whose post did not reach it (0: none), posted later.
  static constexpr const char* kPendingKey = "CHALLENGE_PENDING";
  // The three modes as the server names them, in screen order.
  static const std::vector<std::string>& Modes();

  // The stored bests ("CHALLENGE_MYSCORE", "CHALLENGE_WORLDSCORE"); zeros when none or damaged.
  static ChallengeBestScore StoredMyScore();
  static ChallengeBestScore StoredWorldScore();
  static void StoreMyScore(const ChallengeBestScore& score);
  // After a challenge run (game mode 1..3): whether `score` beats the stored best of the mode;
  // when it does, it is recorded and stored at once.
  static bool CheckChallengeBestScore(int mode, std::int32_t score);
  // The server's name of a game mode: 1..3 the challenge modes, every other value "normal".
  static std::string ModeText(int mode);

  // "GetMyScore": each mode of the answer is recorded and stored, never below the best the
  // device holds (an offline best stays); `done` gets the record (also on failure: the stored
  // one) and whether the server answered. An answer means the server is back: the held posts
  // go then.
  void GetMyScore(std::function<void(const ChallengeBestScore&, bool answered)> done);
  // "GetWordBestScore": the first entry's score of each mode, recorded and stored.
  void GetWordBestScore(std::function<void(const ChallengeBestScore&, bool answered)> done);
  // "AddScore" for `mode` ("beginner", "skilled", "master"); `done` (may be empty) gets success.
  // A score of a run whose start the server answered, that does not reach the server, is held
  // ("CHALLENGE_PENDING", the highest per mode) and posted once the server answers again: the
  // server keeps the run's token a day. A run started offline has no token, so its best stays
  // on the device only (shown, never lowered).
  void PostScore(const std::string& mode, std::int32_t score, std::function<void(bool)> done = {});
  static ChallengeBestScore StoredPending();
  // Sends the held posts; each is dropped once the server answered it (taken or refused).
  void PostPending();
  // "GetTotalUser": the mode's player count, kept in currentTotalUser (-1 until known). The
  // server starts the run then.
  void GetTotalUser(const std::string& mode, std::function<void(std::int64_t)> done = {});
  std::int64_t currentTotalUser = -1;
  // "SortGlobally": the number the server answers, or nothing on failure. Not sent (and `done`
  // not called) while the player count is unknown.
  void SortGlobally(std::int32_t score, const std::string& mode,
                    std::function<void(std::optional<double>)> done);
  // The same call with the count given by the caller; the answer as text (a number), or the
  // failure's reason.
  void SortGlobally(std::int32_t score, std::int32_t totalUser, const std::string& mode,
                    std::function<void(const std::string&)> onSuccess,
                    std::function<void(const std::string&)> onFailure);
  // "GetChallengeLeader" for one mode: the entries and the "leftDay" text (empty when absent);
  // nothing on failure or an empty answer.
  struct Leaders {
    std::string leftDay;
    std::vector<UserCollectChallengeModel> entries;
  };
  void GetChallengeLeader(const std::string& mode,
                          std::function<void(std::optional<Leaders>)> done);
  // "CheckReward": the answer's list as JSON text, or nothing on failure. The once-a-day rule
  // and the paying are the caller's (WeeklyRewardSchedule).
  void CheckReward(std::function<void(std::optional<std::string>)> done);
  // "AckReward": marks the rewards of `rewardIds` ("rewardId" of CheckReward's elements) paid,
  // once they are in the player record; `done` gets how many the server marked now (0 for ids
  // already marked), or nothing on failure (the rewards then come again on a later check).
  void AckReward(const std::vector<std::string>& rewardIds,
                 std::function<void(std::optional<int>)> done = {});

  // The server's code for a device whose scores belong to another installation's player.
  static constexpr int kDeviceTakenCode = 119;
  // Set when a challenge call was refused with that code: the screen says so (the player can
  // do nothing about it in the game; an operator frees the device).
  bool deviceTakenElsewhere = false;
  static constexpr const char* kDeviceTakenMessage =
      "This device's challenge scores belong to another copy of the game. Your scores stay on "
      "this device; ask support to give the device back to you.";

  // Decoders of the answers (main thread), kept apart so their rules are tested without a server.
  static std::optional<Leaders> DecodeLeaders(const nlohmann::json& result,
                                              const std::string& mode);
  static bool ApplyScores(const nlohmann::json& result, bool firstOfList, ChallengeBestScore& into);

 private:
  // Modes whose latest run start the server answered, until that run's score is posted.
  std::set<std::string> startedOnline_;
  static nlohmann::json DeviceParams();
  static nlohmann::json Identity();
  static void NoteRefusal(const CloudAnswer& answer);
};
