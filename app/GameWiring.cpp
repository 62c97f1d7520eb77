// Who provides what: the game server, the social network, ads, analytics, menu sound and
// navigation, each set once here.
#include "app/GameWiring.hpp"

#include "ads/HouseProviders.hpp"
#include "app/GameSound.hpp"
#include "menus/GameProviders.hpp"
#include "onlineui/OnlineGameServer.hpp"
#include "startup/sequence/GameNavigation.hpp"

GameWiring::GameWiring(GameProviders& providers)
    : providers_(providers),
      gameServer_(std::make_unique<OnlineGameServer>()),
      social_(std::make_unique<HouseSocial>()),
      ads_(std::make_unique<HouseAds>()),
      analytics_(std::make_unique<HouseAnalytics>()),
      menuSound_(std::make_unique<GameSound>()),
      navigation_(std::make_unique<GameNavigation>()) {
  providers_.Set(gameServer_.get());
  providers_.Set(social_.get());
  providers_.Set(ads_.get());
  providers_.Set(analytics_.get());
  providers_.Set(menuSound_.get());
  providers_.Set(navigation_.get());
  providers_.ReportAbsent();
}

GameWiring::~GameWiring() = default;
