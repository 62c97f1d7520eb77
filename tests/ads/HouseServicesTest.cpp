// The house services as the game starts them: the banner and the analytics uploads keep out of
// a run (a game screen or a board on screen), and the banner rests on the main menu's bottom
// bar, aside where that bar is not shown.
#include <gtest/gtest.h>

#include "ads/HouseServices.hpp"
#include "gameplay/GameBoard.hpp"
#include "host/ads/AdManager.hpp"
#include "host/ads/BannerView.hpp"
#include "host/analytics/AnalyticsService.hpp"
#include "host/scene/SceneStack.hpp"
#include "menus/SceneManager.hpp"
#include "menus/screens/MainMenuController.hpp"
#include "menus/screens/MenuLayout.hpp"
#include "tests/ads/AdsTestSupport.hpp"

namespace {

class HouseServicesTest : public ads_test::AdsTest {};

TEST_F(HouseServicesTest, TheBannerAndTheUploadsKeepOutOfARunAndClearOfTheTabs) {
  host::SceneStack::Instance().Register(GetName(Scenes::MainMenu), host::SceneKind::Menu,
                                        MainMenuController::Build);
  HouseServices::Start({false, contentDir});
  SceneManager* manager = SceneManager::Instance();
  manager->LoadMenuFirst();
  Frames(2);
  auto* menu = dynamic_cast<MainMenuController*>(manager->mainMenu);
  ASSERT_NE(menu, nullptr);
  host::AdManager* ads = host::AdManager::Get();
  host::AnalyticsService& analytics = host::AnalyticsService::Instance();
  ASSERT_TRUE(analytics.isBusy);

  struct Case {
    Scenes scene;
    bool bottomBar;  // the menu's tabs shown
    bool banner;
    float lift;
    bool run;
  };
  const Case cases[] = {
      {Scenes::HomeUI, true, true, MenuLayout::kBottomBar, false},
      {Scenes::MainGame, false, false, 0.0f, true},
      {Scenes::SongList, true, true, MenuLayout::kBottomBar, false},
      {Scenes::ResultUI, false, false, 0.0f, false},
      {Scenes::SongList, false, false, 0.0f, false},  // no bar to rest on: aside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(GetName(c.scene));
    ASSERT_NE(manager->CurrentScene, c.scene) << "each case opens its screen anew";
    manager->OpenScene(c.scene);
    Frames(30);  // the game screen opens after the go-to-game sound
    menu->bottomBar->SetActive(c.bottomBar);
    Frames(2);
    host::BannerView* banner = ads->banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->visible(), c.banner);
    if (c.banner) {
      EXPECT_FLOAT_EQ(banner->lift(), c.lift);
    }
    EXPECT_EQ(analytics.isBusy(), c.run) << "analytics waits for the end of a run";
  }
  // A board on screen is a run too, as in a developer run started on the board.
  manager->OpenScene(Scenes::HomeUI);
  Frames(30);
  menu->bottomBar->SetActive(true);
  GameBoard board = GameBoard::Build(nullptr);
  Frames(2);
  EXPECT_TRUE(analytics.isBusy());
  EXPECT_FALSE(ads->banner()->visible());
  board.root->SetActive(false);
  Frames(2);
  EXPECT_FALSE(analytics.isBusy());
  EXPECT_TRUE(ads->banner()->visible());
}

}  // namespace
