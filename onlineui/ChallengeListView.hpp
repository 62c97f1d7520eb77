// The challenge screen's list: the rows, the stored and fetched best scores, posting a run's
// score and the once-a-day weekly reward check.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/Component.hpp"
#include "online/ChallengeBestScore.hpp"

class ChallengeItemView;
struct DataWeeklyReward;

class ChallengeListView : public host::Component {
 public:
  // The list on the screen, or null when the challenge screen is not open.
  static ChallengeListView* Instance() { return instance_; }

  std::vector<ChallengeItemView*> listItemData;
  // The mode whose daily leaderboard was opened last (kept across screens).
  static inline std::string keyChallenge = "beginner";
  bool isInitialized = false;

  void Awake() override;
  void OnDestroy() override;

  // The stored bests first, then the server's answers as they come, then the reward check.
  void Initialize();
  void loadInfoScore();
  void GetMyScore();
  void GetWordBestScore();
  void ShowMyScore(const ChallengeBestScore& score);
  void showLeaderBoard(const ChallengeBestScore& score);
  // Posts the score of the run just played in the current game mode ("AddScore").
  static void PostScore(std::int32_t score);
  // Once per UTC day (the date stored before the call): each reward won opens "WeeklyReward".
  void CheckReward();
  static void CheckReward(std::int64_t utcTicks);

 private:
  static inline ChallengeListView* instance_ = nullptr;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  bool toldDeviceTaken_ = false;
};
