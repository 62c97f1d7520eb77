// The real ads, analytics and social-network providers.
#include "ads/HouseProviders.hpp"

#include <optional>

#include "ads/AdHelper.hpp"
#include "ads/HouseServices.hpp"
#include "analytics/AnalyticsHelper.hpp"
#include "analytics/LogActionService.hpp"
#include "host/core/Log.hpp"
#include "menus/Scenes.hpp"
#include "online/GlobalService.hpp"
#include "social/FacebookManager.hpp"
#include "social/SocialPost.hpp"
#include "startup/ConfigManager.hpp"

// Forwards the menus' provider calls to the ad, analytics, configuration and social singletons,
// and keeps no state of its own. Sharing calls look up the result screen's share component afresh
// each time, and do nothing while there is none.
void HouseAds::ShowFullScreenAd() {
  AdHelper::Instance()->ShowFullScreenAd();
}

// rewardType is the number of a TypeReward, 0 for Life and 1 for Ruby, so a 2 is logged and starts
// no video. The result is true either way and does not tell whether a video was requested.
bool HouseAds::ShowRewardVideo(int rewardType) {
  // Only the two kinds the helper pays; anything else would pay the wrong thing.
  if (rewardType != static_cast<int>(TypeReward::Life) &&
      rewardType != static_cast<int>(TypeReward::Ruby)) {
    host::Log::Error("A reward video of unknown kind " + std::to_string(rewardType));
    return true;
  }
  AdHelper::Instance()->ShowRewardedVideoAds(static_cast<TypeReward>(rewardType));
  return true;
}

void HouseAds::ChooseCrossPromotion() {
  // Held by reference so that the new pick lands in the shared configuration, where NativeAdsItem
  // reads it; a copy would lose it.
  std::optional<NativeAdConfig>& cross = ConfigManager::Instance().GameConfigs().crosspromotion;
  if (cross) cross->ResetAndRandomNewCross();
}

void HouseAnalytics::Setup(const std::array<std::string, 3>& ids) {
  AnalyticsHelper* helper = AnalyticsHelper::Instance();
  helper->SetGAID(ids[0], ids[1], ids[2], true);
  helper->Initialize();
}

void HouseAnalytics::LogOpenScene(const std::string& name) {
  AnalyticsHelper::Instance()->LogOpenScene(name);
  // The result screen shown again starts without the last share's bubble.
  if (name == GetName(Scenes::ResultUI)) {
    if (SocialPost* post = HouseServices::ResultShare()) post->OnResultUIEnable();
  }
}

void HouseAnalytics::LogGameOpened() {
  AnalyticsHelper::Instance()->LogGameOpened();
}

void HouseAnalytics::LogABOnBoarding(const std::string& value) {
  AnalyticsHelper::Instance()->LogABOnBoarding(value);
}

void HouseAnalytics::LogActionInit() {
  LogActionService::Instance().Init();
}

void HouseSocial::Init() {
  FacebookManager::Instance()->Init();
}

void HouseSocial::RefreshToken() {
  FacebookManager::Instance()->RefreshToken();
}

void HouseSocial::Login(std::function<void()> done) {
  // The callback runs before Login returns, so the caller's state must be ready by then. An empty
  // function is skipped, since calling one would throw.
  if (done) done();
}

void HouseSocial::LoginFacebook() {
  GlobalService::Instance()->LoginFacebook();
}

void HouseSocial::ShareResult() {
  if (SocialPost* post = HouseServices::ResultShare()) post->ShareScreenshot();
}

bool HouseSocial::IsTakingScreenshot() {
  const SocialPost* post = HouseServices::ResultShare();
  return post != nullptr && post->isTakingScreenshot;
}

void HouseSocial::ShareProgress(const std::string& text) {
  if (SocialPost* post = HouseServices::ResultShare()) post->ShareProgress(text);
}

void HouseSocial::ShareCancel() {
  if (SocialPost* post = HouseServices::ResultShare()) post->SendCancel();
}
