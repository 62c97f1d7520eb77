// The one place that builds the game's analytics events: one method per kind of event, each
// filling the shared parameter map and handing the event to the engine's analytics service.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/analytics/AnalyticsEvent.hpp"
#include "host/core/Singleton.hpp"

class AnalyticsHelper : public host::MonoSingleton<AnalyticsHelper> {
 public:
  bool useGoogleAnalytics = true;
  bool useFacebook = true;
  bool useHostAnalytics = true;
  bool userAppsFlyer = true;
  bool useGameAnalytic = false;
  bool gaExisted = false;
  std::string androidGAID;
  std::string iosGAID;
  std::string otherGAID;

  // One map for every event, cleared at the start of each.
  static host::AnalyticsParameters parameters;

  // A second copy destroys itself; the first is kept across scenes.
  void Awake() override;

  void SetGAID(std::string androidID, std::string iosID, std::string otherID, bool alsoUseGA);
  void Initialize() {}

  void LogGameOpened();
  void LogOpenScene(std::string_view sceneName);
  void LogLevelStarted(std::string_view levelName);
  void LogLevelFinished(std::string_view levelName, std::int32_t score, std::int32_t numStar,
                        std::int32_t crown);
  void LogSongStart(std::string_view songName);
  void LogSongEnd(std::string_view songName);
  void LogPefectGoodBad(std::int32_t bad, std::int32_t good, std::int32_t pefect);
  void LogNormalSongPurchase(std::string_view songName);
  void LogBuyInGameItem(std::string_view itemType, std::int32_t quantity, std::int32_t price);
  void LogClickItem(std::string_view itemID);
  void LogButtonClick(std::string_view eventName, std::string_view btnName);
  void LogLevelUp(std::int32_t level);
  void LogFBLoginAll(std::string_view source);
  void LogFBLogin();
  void LogFBInviteClick(bool setting);
  void LogFBInviteSuccess(bool setting);
  void LogRewardVideoStart();
  void LogRewardVideoFinish();
  void LogTutorialYes();
  void LogTutorialNo();
  void LogTutorialStep(std::string_view step);
  void LogTutorialInSettingScene();
  void LogOnBoarding(std::string_view level);
  void LogABOnBoarding(std::string_view level);
  void LogABGameplayTile(std::string_view name);
  void LogABTest(std::string_view eventType, std::string_view eventValue);
  void LogAdExpired(std::string_view adID);
  void LogEventChallenge(std::int32_t btnMode);
  void LogBattleModeClick();
  void LogBattleModePlay();
  void LogBattleModeFinish(bool win);
  // Sent whether or not host analytics is switched on.
  void LogQuest(std::string_view questname);
  // Kept for the callers; they send nothing.
  void LogShareSocial() {}
  void LogAchievement() {}
  void LogEventOnline() {}

  // Sends `eventName` with the shared map (when it has entries). False for an empty name.
  static bool SendEvent(std::string_view eventName);

 private:
  // Clears the map, fills nothing more, and sends when host analytics is on.
  void Plain(std::string_view eventName);
  void Send(std::string_view eventName);
};
