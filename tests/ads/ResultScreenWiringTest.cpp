// The real result screen with the house services wired as the game wires them: the events of a
// run, a full-screen ad every second replay, sharing a result through the pop-up into the
// pictures folder, and the video button paying diamonds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ads/AdHelper.hpp"
#include "ads/HouseProviders.hpp"
#include "ads/HouseServices.hpp"
#include "host/ads/AdManager.hpp"
#include "host/ads/BannerView.hpp"
#include "host/ads/InterstitialCard.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/TextInput.hpp"
#include "social/ShareFacebookPopUp.hpp"
#include "social/SocialPost.hpp"
#include "tests/analytics/AnalyticsFile.hpp"
#include "tests/results/ResultTestSupport.hpp"

namespace {

class ResultScreenWiringTest : public result_test::ResultTest {
 protected:
  void SetUp() override {
    ResultTest::SetUp();
    pictures = dataDir / "Pictures";
    setenv("TILES_PICTURES_DIR", pictures.c_str(), 1);
    ShareFacebookPopUp::Register();
    GameProviders& slots = manager().providers;
    slots.Set(&houseAds);
    slots.Set(&houseAnalytics);
    slots.Set(&houseSocial);
    ads = host::AdManager::Get();
    ads->bannerAside = [] { return SceneManager::Instance()->CurrentScene == Scenes::ResultUI; };
    Frames(1);
  }
  void TearDown() override {
    unsetenv("TILES_PICTURES_DIR");
    ResultTest::TearDown();
  }
  std::vector<std::string> Sent(const std::string& name) {
    std::vector<std::string> seen;
    for (const auto& e : analytics_test::ReadEvents()) {
      if (e.name == name) seen.push_back(analytics_test::Params(e));
    }
    return seen;
  }
  void CloseAd() {
    for (int i = 0; i < 200; ++i) Frames(1);  // past the 3 s wait
    ads->interstitial()->closeButton->Click();
    Frames(1);
  }
  host::AdManager* ads = nullptr;
  std::filesystem::path pictures;
  HouseAds houseAds;  // the house providers as the game sets them
  HouseAnalytics houseAnalytics;
  HouseSocial houseSocial;
};

TEST_F(ResultScreenWiringTest, ARunsEndIsReportedWithItsHitShares) {
  FakeRun(1234, 2, 60, 30, 10);
  OpenResult();
  EXPECT_EQ(Sent("Song end"), (std::vector<std::string>{"song_name=Test Song"}));
  EXPECT_EQ(Sent("Note percent"), (std::vector<std::string>{"bad=10;good=30;pefect=60"}));
  EXPECT_EQ(Sent("Open Scene").back(), "Scene name=ResultUI");
  EXPECT_FALSE(ads->banner()->visible()) << "it would cover the screen's bottom buttons";
}

TEST_F(ResultScreenWiringTest, AReplayShowsAFullScreenAdEverySecondTime) {
  host::Settings::SetInt("OFF_ADS_TUTORIAL", 1);
  FakeRun(100, 1);
  ResultSceneController* result = OpenResult();
  ASSERT_TRUE(ads->interstitial()->showing()) << "the result screen's own ad";
  CloseAd();
  const int before = ads->interShown;
  std::vector<int> shownAfter;
  for (int i = 0; i < 4; ++i) {
    result->replayButton->Click();
    Frames(30);
    shownAfter.push_back(ads->interShown - before);
    if (ads->interstitial()->showing()) CloseAd();
    // Back on the result screen without an ad of its own (from the leaderboard).
    manager().OpenScene(Scenes::LeaderBoardAvatar);
    Frames(2);
    manager().OpenScene(Scenes::ResultUI, std::any(board.stream));
    Frames(2);
    ASSERT_FALSE(ads->interstitial()->showing());
  }
  EXPECT_EQ(shownAfter, (std::vector<int>{0, 1, 1, 2}));
  EXPECT_EQ(Sent("item Clicked").size(), 4u);
}

TEST_F(ResultScreenWiringTest, TheShareButtonSavesTheResultPictureAndShowsWhere) {
  OpenRenderer();
  FakeRun(80, 3);  // no level reached: no level-up pop-up over the screen
  ResultSceneController* result = OpenResult();
  CloseAd();
  Frames(90);
  result->shareButton->Click();
  Frames(2);
  SocialPost* post = HouseServices::ResultShare();
  ASSERT_NE(post, nullptr);
  EXPECT_FALSE(result->shareButton->gameObject().activeSelf()) << "waiting in its place";
  EXPECT_TRUE(post->waitingObject->activeSelf());
  ASSERT_TRUE(stack().IsOpen("ShareFacebookPopUp"));
  auto* popup = dynamic_cast<ShareFacebookPopUp*>(stack().Find("ShareFacebookPopUp"));
  ASSERT_NE(popup, nullptr);
  // Buttons of the result screen wait while a screenshot is taken; it is taken by now.
  EXPECT_FALSE(post->isTakingScreenshot);
  popup->inputComment->SetValue("Three stars!");
  Frames(30);
  Screenshot("share-popup-result.png");
  popup->sendButton->Click();
  Frames(30);
  ASSERT_TRUE(post->savedPicture);
  EXPECT_EQ(post->savedPicture->parent_path(), pictures / "Tiles");
  EXPECT_TRUE(std::filesystem::is_regular_file(*post->savedPicture));
  EXPECT_TRUE(result->shareButton->gameObject().activeSelf());
  EXPECT_EQ(post->textAreaLabel->text(), "Saved to " + post->savedPicture->string());
  Screenshot("share-saved-result.png");
  EXPECT_EQ(Sent("item Clicked"),
            (std::vector<std::string>{"item=Share Facebook in RESULT", "item=Post screenshot"}));
}

TEST_F(ResultScreenWiringTest, TheVideoButtonPaysDiamonds) {
  FakeRun(100, 1);
  ResultSceneController* result = OpenResult();
  CloseAd();
  const std::int32_t ruby = record().ruby;
  result->videoButton->Click();
  Frames(1);
  // No song to preview in this catalogue: the stand-in card plays the video's part.
  ASSERT_TRUE(ads->interstitial()->showing());
  CloseAd();
  EXPECT_EQ(record().ruby, ruby + 10);
}

}  // namespace
