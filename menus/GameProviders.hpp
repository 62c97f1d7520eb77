// The one holder of the providers the screens and the start-up call: main sets the real ones;
// a slot nobody set keeps a null provider, said once at start and noted once per call.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "menus/Providers.hpp"

class GameProviders {
 public:
  GameProviders();
  ~GameProviders();
  GameProviders(const GameProviders&) = delete;
  GameProviders& operator=(const GameProviders&) = delete;

  // The providers in use; never null (a null provider until one is set).
  GameServerProvider& gameServer() const { return *gameServer_; }
  SocialProvider& social() const { return *social_; }
  AdsProvider& ads() const { return *ads_; }
  AnalyticsProvider& analytics() const { return *analytics_; }
  MenuSoundProvider& menuSound() const { return *menuSound_; }
  NavigationProvider& navigation() const { return *navigation_; }

  // Sets a provider; the caller keeps it alive while it is set. Null puts the null one back.
  void Set(GameServerProvider* provider);
  void Set(SocialProvider* provider);
  void Set(AdsProvider* provider);
  void Set(AnalyticsProvider* provider);
  void Set(MenuSoundProvider* provider);
  void Set(NavigationProvider* provider);

  // The names of the providers still null ("game server", "social network", "ads",
  // "analytics", "menu sound", "navigation").
  std::vector<std::string> Absent() const;
  // Logs one line per absent provider (once, at start).
  void ReportAbsent() const;

  // Notes, once per call name, that a call reached a null provider and did nothing.
  void NoteMissing(std::string_view call);
  bool WasMissing(std::string_view call) const { return missing_.count(call) != 0; }

 private:
  struct Nulls;
  std::unique_ptr<Nulls> nulls_;
  GameServerProvider* gameServer_;
  SocialProvider* social_;
  AdsProvider* ads_;
  AnalyticsProvider* analytics_;
  MenuSoundProvider* menuSound_;
  NavigationProvider* navigation_;
  std::set<std::string, std::less<>> missing_;
};
