// What the start-up sequence asks of components other subsystems build (analytics, the action
// log, the game-server client, the social network, cross-promotion). Each is set by its
// subsystem before the splash opens; an unset one is skipped with one log line.
#pragma once

#include <array>
#include <functional>
#include <set>
#include <string>

#include "host/core/Singleton.hpp"

class StartupServices : public host::Singleton<StartupServices> {
 public:
  std::function<void()> socialInit;          // social network Init
  std::function<void()> socialRefreshToken;  // social network RefreshToken
  std::function<void()> chooseCrossPromotion;
  // Android, iOS and the third tracking id, then the analytics service's own set-up.
  std::function<void(const std::array<std::string, 3>&)> setupAnalytics;
  std::function<void()> logGameOpened;                      // "game started"
  std::function<void(const std::string&)> logABOnBoarding;  // "AB_Onboarding"
  std::function<void()> logActionInit;                      // the action log's Init
  std::function<void()> globalServiceInitial;               // the game-server client's Initial
  std::function<void()> loginAsGuest;
  // Logs in with the social network; `done` runs when it reports back, whatever the result.
  std::function<void(std::function<void()> done)> loginWithSocialNetwork;

  // Runs the hook, or logs once that it is not set (and runs `done` for the login).
  void Call(const std::function<void()>& hook, const char* name);
  void Missing(const char* name);

 private:
  std::set<std::string> reported_;
};
