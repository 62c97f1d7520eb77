// The real ads, analytics and social-network providers: the ad helper, the analytics helper and
// action log, the social network's manager and the result screen's share component.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "menus/Providers.hpp"

class HouseAds : public AdsProvider {
 public:
  void ShowFullScreenAd() override;
  bool ShowRewardVideo(int rewardType) override;
  void ChooseCrossPromotion() override;
};

class HouseAnalytics : public AnalyticsProvider {
 public:
  void Setup(const std::array<std::string, 3>& ids) override;
  void LogOpenScene(const std::string& name) override;
  void LogGameOpened() override;
  void LogABOnBoarding(const std::string& value) override;
  void LogActionInit() override;
};

class HouseSocial : public SocialProvider {
 public:
  void Init() override;
  void RefreshToken() override;
  // The social login has no network behind it on a desktop and reports back at once.
  void Login(std::function<void()> done) override;
  void LoginFacebook() override;
  void ShareResult() override;
  bool IsTakingScreenshot() override;
  void ShareProgress(const std::string& text) override;
  void ShareCancel() override;
};
