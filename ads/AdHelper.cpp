// Reward-video requests: pending, paid, closed early or timed out.
#include "ads/AdHelper.hpp"

#include "analytics/AnalyticsHelper.hpp"
#include "host/ads/AdManager.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/core/World.hpp"
#include "host/ui/Localization.hpp"
#include "menus/MessageBoxDataModel.hpp"
#include "player/PlayerDataService.hpp"
#include "startup/ConfigManager.hpp"
#include "util/MessageBus.hpp"

// Carries one reward-video request at a time from the click to its end. ShowRewardedVideoAds
// raises isClicked and the loading overlay and starts a timer; the request then ends as paid,
// closed early or timed out, and each ending lowers both again. The callbacks and the timer share
// isClicked, typeReward and indexTimeout. The helper's object is kept across world loads.
void AdHelper::Awake() {
  gameObject().world().DontDestroyOnLoad(&gameObject());
}

std::int32_t AdHelper::RewardRuby() {
  const std::int32_t v = ConfigManager::Instance().GameConfigs().videoAdsRewardRuby;
  // A configured 0 counts as not set: 0 pays 10, while 25 pays 25.
  return v == 0 ? kDefaultRewardRuby : v;
}

std::int32_t AdHelper::RewardLife() {
  const std::int32_t v = ConfigManager::Instance().GameConfigs().videoAdsRewardLife;
  return v == 0 ? kDefaultRewardLife : v;
}

void AdHelper::ShowFullScreenAd() {
  host::AdManager::Get()->ShowInterAd();
}

void AdHelper::ShowRewardedVideoAds(TypeReward type) {
  typeReward = type;
  // While a request is pending, another call starts no second video and no second timer.
  if (isClicked) return;
  isClicked = true;
  isAllowShowReward = true;
  MessageBus::AnnouceHighPriorityMessage(Message(MessageBusType::LoadingOverlayRequest, true));
  host::AdManager* ads = host::AdManager::Get();
  ads->onRewardClosedEarly = [this] { RewardClosedEarly(); };
  ads->ShowRewardAd([this] { RewardFinishVideoAd(); }, {});
  // Each request gets its own number, so an old timer cannot end a newer request. If request 1
  // ends after 5 seconds and request 2 starts at 10, timer 1 wakes at 25 with n = 1, finds
  // indexTimeout = 2 and leaves.
  ++indexTimeout;
  StartCoroutine(TimeoutRoutine(indexTimeout));
}

host::Routine AdHelper::TimeoutRoutine(std::int32_t n) {
  co_await host::WaitForSeconds{kRewardTimeout};
  if (n != indexTimeout || !isClicked) co_return;
  // An ad on screen ends the request itself when it closes (paid, or closed early); a message
  // saying there is no video would be wrong over it.
  if (host::AdManager::Get()->IsShowingAd()) co_return;
  isClicked = false;
  isAllowShowReward = false;
  MessageBus::AnnouceHighPriorityMessage(Message(MessageBusType::LoadingOverlayRequest, false));
  auto& text = host::Localization::Instance();
  MessageBus::AnnouceHighPriorityMessage(
      Message(MessageBusType::MessageBoxRequest,
              MessageBoxDataModel(text.Get("253"), text.Get("254"), [] {}, "", {})));
}

void AdHelper::RewardFinishVideoAd() {
  const std::int32_t diamonds = RewardRuby();
  const std::int32_t lives = RewardLife();
  auto& service = PlayerDataService::Instance();
  if (service.GetPlayerData() != nullptr) {
    if (typeReward == TypeReward::Ruby) {
      service.AddRuby(diamonds);
    } else {
      service.AddLife(lives);
      service.Save();  // AddLife alone leaves the paid lives unsaved
    }
  } else {
    host::Log::Error("Reward video finished before the player record was loaded; nothing paid");
  }
  // Runs even when nothing could be paid; otherwise the overlay would stay up and
  // ShowRewardedVideoAds would refuse every later request.
  isClicked = false;
  MessageBus::AnnouceHighPriorityMessage(Message(MessageBusType::LoadingOverlayRequest, false));
  AnalyticsHelper::Instance()->LogRewardVideoFinish();
}

void AdHelper::RewardClosedEarly() {
  // A close reported after the request was paid or timed out changes nothing.
  if (!isClicked) return;
  isClicked = false;
  isAllowShowReward = false;
  MessageBus::AnnouceHighPriorityMessage(Message(MessageBusType::LoadingOverlayRequest, false));
}
