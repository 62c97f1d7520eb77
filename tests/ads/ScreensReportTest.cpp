// The screens already in the game report what the player does: buying lives in the lives
// pop-up, claiming a quest, the tutorial offer's buttons, and every scene opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/HouseServices.hpp"
#include "analytics/AnalyticsHelper.hpp"
#include "host/ui/Button.hpp"
#include "intro/BadMessagePopup.hpp"
#include "intro/IntroScenes.hpp"
#include "progression/DailyQuestService.hpp"
#include "progression/LivesManager.hpp"
#include "results/LivesExchangeItem.hpp"
#include "results/LivesPopUpController.hpp"
#include "startup/NativeAdConfig.hpp"
#include "tests/ads/AdsTestSupport.hpp"
#include "tests/analytics/AnalyticsFile.hpp"
#include "tests/progression/DailyQuestTestSupport.hpp"

namespace {

// There is no shared SetUp: a test calls WireHouse only if it needs the house services. The quest
// and tutorial offer tests go without, so their events do not depend on that wiring.
class ScreensReportTest : public ads_test::AdsTest {
 protected:
  // Gives the events of the whole test so far, in order, as the name, then a space and the
  // parameters if there are any. Nothing is cleared between calls, so a later check has to list
  // the earlier events again.
  std::vector<std::string> Sent() {
    std::vector<std::string> seen;
    for (const auto& e : analytics_test::ReadEvents()) {
      seen.push_back(e.name + (e.parameters.empty() ? "" : " " + analytics_test::Params(e)));
    }
    return seen;
  }
};

TEST_F(ScreensReportTest, BuyingLivesInTheLivesPopUpIsAPurchaseEvent) {
  WireHouse();
  LivesPopUpController::Register();
  record().Ruby(100);
  SceneManager::Instance()->OpenPopup(Scenes::LivesPopup);
  Frames(2);
  auto* popup = dynamic_cast<LivesPopUpController*>(host::SceneStack::Instance().Top());
  ASSERT_NE(popup, nullptr);
  // The first item sells 5 lives for 25 diamonds, which the 100 set above cover.
  popup->items[0]->button->Click();
  Frames(1);
  EXPECT_EQ(Sent(),
            (std::vector<std::string>{"Open Scene Scene name=LivesPopup",
                                      "Buy Ingame Item Item Type=life;Price=25;Quantity=5"}));
  // Too few diamonds: no purchase and no purchase event; the player is told so.
  record().Ruby(3);
  // Read after the first purchase, so the check below covers the refused one alone. Ruby(3) sets
  // the balance, it does not add to it: the final 3 would otherwise be 78.
  const std::int32_t lives = record().life;
  popup->items[1]->button->Click();
  Frames(1);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"Open Scene Scene name=LivesPopup",
                                              "Buy Ingame Item Item Type=life;Price=25;Quantity=5",
                                              "Open Scene Scene name=MessageBoxPopup"}));
  EXPECT_EQ(host::SceneStack::Instance().topScene(), "MessageBoxPopup");
  EXPECT_EQ(record().life, lives);
  EXPECT_EQ(record().Ruby(), 3);
}

TEST_F(ScreensReportTest, TheLivesPopUpsVideoButtonPlaysAPreviewThatPaysLives) {
  WireHouse();
  LivesPopUpController::Register();
  StartAds();
  // Taken before the pop-up opens, so the gain of 2 is measured against the lives the player came
  // with.
  const std::int32_t life = record().life;
  SceneManager::Instance()->OpenPopup(Scenes::LivesPopup);
  Frames(2);
  auto* popup = dynamic_cast<LivesPopUpController*>(host::SceneStack::Instance().Top());
  ASSERT_NE(popup, nullptr);
  popup->videoButton->Click();
  Frames(1);
  ASSERT_TRUE(host::AdManager::Get()->rewardVideo()->showing());
  // Long enough for the preview to play to its end, which is when the lives are paid and the
  // finish event is sent.
  Seconds(15.1);
  EXPECT_EQ(record().life, life + 2);
  EXPECT_EQ(Sent().back(), "Rewarded video finish");
  // A kind the helper does not pay is refused.
  SceneManager::Instance()->providers.ads().ShowRewardVideo(7);
  EXPECT_FALSE(AdHelper::Instance()->isClicked);
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "unknown kind 7"));
}

TEST_F(ScreensReportTest, AClaimedQuestIsReportedByItsDescription) {
  quest_test::LoadQuests({{"WEDNESDAY", 1, "SCORE", 10, "ADD", 5, 10, 0}});
  DailyQuestService& quests = DailyQuestService::Instance();
  // The quest belongs to Wednesday, so the clock is fixed to one before Init; on the real date the
  // test would depend on the day it is run.
  quests.SetClock([] { return quest_test::Wednesday(); });
  quests.Init();
  // A score of 50 completes the quest. Without this report the claim below would have nothing to
  // pay out.
  quests.ReportDailyQuest(DAILYQUEST_PARAM::SCORE, 50);
  ASSERT_TRUE(quests.ClaimQuest(1).claimed);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"301"}));
  EXPECT_FALSE(quests.ClaimQuest(1).claimed);
  EXPECT_EQ(Sent().size(), 1u) << "a second claim is not reported";
}

TEST_F(ScreensReportTest, TheTutorialOfferReportsItsButtons) {
  RegisterIntroScenes();
  SceneManager::Instance()->OpenPopup(Scenes::BadMessagePopup);
  Frames(2);
  auto* popup = dynamic_cast<BadMessagePopup*>(host::SceneStack::Instance().Top());
  ASSERT_NE(popup, nullptr);
  popup->OnOkayClick();
  Frames(1);
  // The click is the only event: the opening of the pop-up is not reported here, as it is in the
  // lives tests, because WireHouse was not called.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"BadPopupClick BadPopupClick=OkIknewIt"}));
}

TEST_F(ScreensReportTest, TheStartUpHooksReachAnalyticsTheActionLogAndTheCrossPromotion) {
  WireHouse();
  GameProviders& startup = SceneManager::Instance()->providers;
  NativeAdConfig cross;
  CrossPromotionModel entry;
  entry.crossname = "other";
  entry.enableinandroid = true;
  cross.data = {entry};
  // The configuration must be in place before ChooseCrossPromotion, which picks from it. With a
  // single entry, enabled for Android, the result is fixed.
  ConfigManager::Instance().GameConfigs().crosspromotion = cross;
  startup.social().Init();
  startup.ads().ChooseCrossPromotion();
  startup.analytics().Setup({"a", "b", "c"});
  startup.analytics().LogGameOpened();
  startup.analytics().LogABOnBoarding("ab_onboarding_new");
  startup.analytics().LogActionInit();
  // The choice is read back from the configuration held by ConfigManager; the local cross was only
  // assigned to it and is not looked at again.
  EXPECT_EQ(ConfigManager::Instance().GameConfigs().crosspromotion->currentcross->crossname,
            "other");
  // The third of the ids given to Setup ends up here.
  EXPECT_EQ(AnalyticsHelper::Instance()->otherGAID, "c");
  // Of the six hooks called, only LogGameOpened and LogABOnBoarding send an event. LogActionInit
  // shows in the ActionService entry in the data folder instead, and the cross promotion in the
  // configuration.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"game started",
                                              "AB_Onboarding AB_Onboarding=ab_onboarding_new"}));
  EXPECT_TRUE(std::filesystem::exists(dataDir / "ActionService"));
  EXPECT_FALSE(log.Contains("in this build"));
}

}  // namespace
