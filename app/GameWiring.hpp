// The one place the game is wired: the real provider of each kind, made here and set into the
// scene manager's providers, which the screens and start-up call.
#pragma once

#include <memory>

class AdsProvider;
class AnalyticsProvider;
class GameProviders;
class GameServerProvider;
class MenuSoundProvider;
class NavigationProvider;
class SocialProvider;

class GameWiring {
 public:
  // Makes every real provider and sets it into `providers`, then says which are absent.
  explicit GameWiring(GameProviders& providers);
  // Lives as long as main's run: the process reset removes the scene manager first.
  ~GameWiring();
  GameWiring(const GameWiring&) = delete;
  GameWiring& operator=(const GameWiring&) = delete;

 private:
  GameProviders& providers_;
  std::unique_ptr<GameServerProvider> gameServer_;
  std::unique_ptr<SocialProvider> social_;
  std::unique_ptr<AdsProvider> ads_;
  std::unique_ptr<AnalyticsProvider> analytics_;
  std::unique_ptr<MenuSoundProvider> menuSound_;
  std::unique_ptr<NavigationProvider> navigation_;
};
