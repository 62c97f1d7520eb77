// Full-screen ads at their fixed moments (the result screen, except after a tutorial run and
// when coming back from the leaderboard), the 3 s wait for the close button, reloading, the
// counters, and the setting that switches them and the banner off.
#include <gtest/gtest.h>

#include "ads/HouseServices.hpp"
#include "host/ads/BannerView.hpp"
#include "host/core/Settings.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "tests/ads/AdsTestSupport.hpp"
#include "tests/analytics/AnalyticsFile.hpp"

namespace {

using ads_test::AdsTest;

// Each test starts with the house services wired and a live manager in ads. The helpers step
// frames themselves, so a check right after Open or CloseAd sees the settled state.
class InterstitialTest : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    WireHouse();
    ads = StartAds();
  }
  void Open(Scenes scene) {
    // The frame after OpenScene gives the ad and the banner a chance to react before the test
    // looks at them.
    SceneManager::Instance()->OpenScene(scene);
    Frames(1);
  }
  bool AdShowing() const { return ads->interstitial()->showing(); }
  void CloseAd() {
    // Just past the 3 s wait: a close asked for earlier is refused, and the ad would stay up and
    // block the next one.
    Seconds(3.1);
    ads->interstitial()->closeButton->Click();
    Frames(1);
  }
  // Set by SetUp for the manager of that start. After Restart a test has to go on with the pointer
  // the new StartAds returns.
  host::AdManager* ads = nullptr;
};

TEST_F(InterstitialTest, TheResultScreenShowsOneExceptAfterATutorialRunOrTheLeaderboard) {
  host::Settings::SetInt("OFF_ADS_TUTORIAL", 0);  // a tutorial just ended in a real run
  Open(Scenes::HomeUI);
  // With the setting at 0 this result screen shows no ad but sets it to 1, which is why the same
  // path shows one the next time.
  Open(Scenes::ResultUI);
  EXPECT_FALSE(AdShowing()) << "the first result after the tutorial";
  EXPECT_EQ(host::Settings::GetInt("OFF_ADS_TUTORIAL", 0), 1);

  Open(Scenes::HomeUI);
  Open(Scenes::ResultUI);
  EXPECT_TRUE(AdShowing()) << "the next one";
  EXPECT_EQ(ads->interShown, 1);
  CloseAd();
  EXPECT_FALSE(AdShowing());
  EXPECT_TRUE(ads->IsInterLoaded()) << "a new one is loaded when it closes";

  Open(Scenes::ResultUI);
  EXPECT_EQ(ads->interShown, 1) << "opening the current screen again shows nothing";
  Open(Scenes::LeaderBoardAvatar);
  Open(Scenes::ResultUI);
  EXPECT_FALSE(AdShowing()) << "back from the leaderboard";
  Open(Scenes::SongList);
  Open(Scenes::ResultUI);
  EXPECT_TRUE(AdShowing());
  EXPECT_EQ(ads->interShown, 2);
  // Every opening was reported.
  int opened = 0;
  for (const auto& e : analytics_test::ReadEvents()) opened += e.name == "Open Scene";
  // Nine Open calls, eight events: ResultUI opened while it was already the current screen adds
  // none.
  EXPECT_EQ(opened, 8);
}

TEST_F(InterstitialTest, TheCloseButtonAppearsAfterThreeSeconds) {
  bool closed = false;
  ads->ShowInterAd([&closed] { closed = true; });
  Frames(1);
  host::InterstitialCard* card = ads->interstitial();
  ASSERT_TRUE(card->showing());
  EXPECT_FALSE(card->closeButton->gameObject().activeSelf());
  EXPECT_EQ(card->waitLabel->text(), "Close in 3");
  Seconds(2.0);
  // The label gives the whole seconds left: 2 of the 3 have passed, so it has gone from 3 to 1.
  EXPECT_EQ(card->waitLabel->text(), "Close in 1");
  // Called directly, not through the hidden button, so this shows that the card itself keeps the
  // wait.
  card->Close();
  EXPECT_TRUE(card->showing()) << "no way out before the wait is over";
  Seconds(1.05);
  EXPECT_TRUE(card->closeButton->gameObject().activeSelf());
  EXPECT_FALSE(card->waitLabel->gameObject().activeSelf());
  EXPECT_FALSE(closed);
  card->closeButton->Click();
  EXPECT_TRUE(closed) << "the callback runs when it closes";
  EXPECT_FALSE(card->showing());
}

TEST_F(InterstitialTest, ANotLoadedOrSwitchedOffAdIsSkippedAndItsCallbackRunsAtOnce) {
  int ran = 0;
  // This ad does show, so its callback is held until CloseAd. The second call's callback runs at
  // once, which makes ran 1 first and 2 only after the close.
  ads->ShowInterAd([&ran] { ++ran; });
  // While one shows, the next is not loaded: skipped.
  ads->ShowInterAd([&ran] { ++ran; });
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(ads->interShown, 1);
  CloseAd();
  EXPECT_EQ(ran, 2);

  ads->SetNoAds(true);
  // With ads off the callback must still run, or whatever the caller put off until after the ad
  // would never happen.
  ads->ShowInterAd([&ran] { ++ran; });
  EXPECT_EQ(ran, 3);
  EXPECT_FALSE(AdShowing());
  Open(Scenes::HomeUI);
  Open(Scenes::ResultUI);
  EXPECT_FALSE(AdShowing());
  EXPECT_EQ(ads->interShown, 1);
}

TEST_F(InterstitialTest, TheHomeReplayShowsOneEveryTime) {
  for (int i = 1; i <= 3; ++i) {
    AdHelper::Instance()->ShowFullScreenAd();
    EXPECT_TRUE(AdShowing()) << i;
    // Closing is part of the loop because the next ad is loaded only when the last one closes;
    // without it the second round would be skipped.
    CloseAd();
  }
  EXPECT_EQ(ads->interShown, 3);
}

TEST_F(InterstitialTest, TheBannerIsAtTheBottomUnlessSwitchedOffOrARunIsOn) {
  host::BannerView* banner = ads->banner();
  EXPECT_TRUE(banner->visible());
  EXPECT_EQ(ads->bannerRequests, 1);
  EXPECT_EQ(banner->titleLabel->text(), "Minuet in G") << "the first locked song";
  bool inRun = true;
  // The hook captures the local by reference, so changing inRun below changes its answer without
  // setting the hook again.
  ads->inRun = [&inRun] { return inRun; };
  ads->RequestRewardedAd();
  EXPECT_FALSE(ads->IsRewardAdLoaded()) << "no preview is decoded during a run";
  Frames(1);
  EXPECT_FALSE(banner->visible()) << "it would cover the tiles";
  inRun = false;
  Frames(1);
  EXPECT_TRUE(banner->visible());

  ads->SetNoAds(true);
  Frames(1);
  EXPECT_FALSE(banner->visible());
  // The setting is kept.
  Restart();
  // The new start goes through Prepare and StartAds again, so noAds can only come from the stored
  // setting, not from the old manager.
  Prepare();
  host::AdManager* again = StartAds();
  EXPECT_TRUE(again->noAds());
  EXPECT_FALSE(again->banner()->visible());
  again->SetNoAds(false);
  Frames(1);
  EXPECT_TRUE(again->banner()->visible());
}

TEST_F(InterstitialTest, TheCardsFollowTheGameWhenANewScreenShows) {
  EXPECT_EQ(ads->banner()->titleLabel->text(), "Minuet in G");
  record().Level(3);  // Minuet in G is unlocked now
  Open(Scenes::HomeUI);
  EXPECT_EQ(ads->banner()->titleLabel->text(), "Canon in D");
  // This ad was loaded before the level changed, yet its card must name the song that is locked
  // now.
  ads->ShowInterAd();
  Frames(1);
  EXPECT_EQ(ads->interstitial()->titleLabel->text(), "Canon in D");
  EXPECT_EQ(ads->bannerRequests, 1) << "refreshed, not requested again";
}

TEST_F(InterstitialTest, ANewerManagerReplacesTheLiveOne) {
  host::GameObject* other = world().CreateObject("second");
  auto* second = other->AddComponent<host::AdManager>();
  // The manager from SetUp is live until here. Once the frames have run, both the static pointer
  // and a search of the world must give the second one; ads still points to the first and is not
  // used again.
  Frames(2);
  EXPECT_EQ(host::AdManager::instance, second);
  EXPECT_EQ(world().FindObjectOfType<host::AdManager>(true), second);
}

}  // namespace
