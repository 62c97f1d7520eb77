// What screens call for ads: the full-screen ad, and the reward video with its loading shield,
// its time-out and its payout in diamonds or lives.
#pragma once

#include <cstdint>

#include "ads/Types.hpp"
#include "host/core/Routine.hpp"
#include "host/core/Singleton.hpp"

class AdHelper : public host::MonoSingleton<AdHelper> {
 public:
  static constexpr float kRewardTimeout = 25.0f;
  static constexpr std::int32_t kDefaultRewardRuby = 10;
  static constexpr std::int32_t kDefaultRewardLife = 2;

  TypeReward typeReward = TypeReward::Ruby;
  bool isClicked = false;
  bool isAllowShowReward = false;
  std::int32_t indexTimeout = 0;

  void Awake() override;

  void ShowFullScreenAd();
  void ShowRewardedVideoAds(TypeReward type);
  void ShowMopubRewardVideo(TypeReward type) { ShowRewardedVideoAds(type); }
  // Pays the pending reward.
  void RewardFinishVideoAd();
  // The video was closed before its end: the request ends without a reward.
  void RewardClosedEarly();

  // Diamonds and lives a video pays under the current game settings.
  static std::int32_t RewardRuby();
  static std::int32_t RewardLife();

 private:
  host::Routine TimeoutRoutine(std::int32_t n);
};
