// Reward videos: a song preview played to the end pays diamonds or lives as the settings say,
// one closed early pays nothing, the fallback card pays when no preview is ready, and a request
// with nothing to show ends after 25 s with the message box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/AudioEffectManager.hpp"
#include "host/audio/AudioSource.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "menus/MessageBoxController.hpp"
#include "tests/ads/AdsTestSupport.hpp"
#include "tests/analytics/AnalyticsFile.hpp"

namespace {

using ads_test::AdsTest;

// Each test sends a request through AdHelper, moves game time on with Frames and Seconds, then
// compares the balances in record() with those noted before the request. A request is pending
// while isClicked is set. The scene stack's loadingCount shows whether the screen is still
// blocked, and playing is the preview clip now sounding, null once it has stopped. Whatever
// decides which ads are ready, such as the player's level or useInterstitial, is set before
// StartAds.
class RewardVideoTest : public AdsTest {
 protected:
  AdHelper& helper() { return *AdHelper::Instance(); }
  GameConfigModel& configs() { return ConfigManager::Instance().GameConfigs(); }
  // Adds one for each matching event in the whole analytics file, so the count covers everything
  // since the fixture was set up and not just the last request.
  int FinishEvents() {
    int n = 0;
    for (const auto& e : analytics_test::ReadEvents()) n += e.name == "Rewarded video finish";
    return n;
  }
};

TEST_F(RewardVideoTest, APreviewPlayedToTheEndPaysWhatTheSettingsSay) {
  struct Case {
    const char* name;
    TypeReward type;
    std::int32_t rubySetting, lifeSetting;
    std::int32_t diamonds, lives;
  };
  // A setting of 0 falls back to the built-in reward, 10 diamonds or 2 lives; any other value here
  // is paid as it stands. The rows that also fill in the other kind's setting, such as 25 diamonds
  // beside 4 lives, show that just the requested kind is paid.
  const Case cases[] = {
      {"diamonds, setting 0", TypeReward::Ruby, 0, 0, 10, 0},
      {"diamonds, setting 25", TypeReward::Ruby, 25, 4, 25, 0},
      {"lives, setting 0", TypeReward::Life, 0, 0, 0, 2},
      {"lives, setting 3", TypeReward::Life, 7, 3, 0, 3},
  };
  for (const Case& c : cases) {
    // Rebuilds the fixture for every row, because the check for exactly one finish event would
    // count the earlier rows' events too. The framework's own SetUp is undone by the first pass,
    // and its final TearDown matches the last SetUp made here.
    TearDown();
    SetUp();
    configs().videoAdsRewardRuby = c.rubySetting;
    configs().videoAdsRewardLife = c.lifeSetting;
    host::AdManager* ads = StartAds();
    ASSERT_TRUE(ads->IsRewardAdLoaded()) << c.name;
    const std::int32_t ruby = record().ruby;
    const std::int32_t life = record().life;

    helper().ShowRewardedVideoAds(c.type);
    Frames(1);
    host::RewardPreview* video = ads->rewardVideo();
    ASSERT_TRUE(video->showing()) << c.name;
    // A count above 0 means the screen behind is blocked while the preview runs; it has to be back
    // at 0 once the reward is paid.
    EXPECT_GT(host::SceneStack::Instance().loadingCount(), 0) << c.name;
    // A locked song: the first song is free at level 1, the other two are not.
    EXPECT_NE(video->titleLabel->text(), "Lullaby") << c.name;
    ASSERT_NE(playing, nullptr) << c.name << ": the preview sounds";
    EXPECT_NEAR(playing->length(), 15.0f, 0.05f) << c.name;

    // One frame and 14.5 s leave just under half a second of the 15 s clip, which the label rounds
    // up to 1. The 0.6 s that follow carry the preview over its end.
    Seconds(14.5);
    EXPECT_EQ(record().ruby, ruby) << c.name << ": nothing before the end";
    EXPECT_EQ(video->countdownLabel->text(), "Reward in 1 s") << c.name;
    Seconds(0.6);
    EXPECT_FALSE(video->showing()) << c.name;
    EXPECT_EQ(record().ruby, ruby + c.diamonds) << c.name;
    EXPECT_EQ(record().life, life + c.lives) << c.name;
    EXPECT_EQ(playing, nullptr) << c.name << ": the preview stopped";
    EXPECT_EQ(host::SceneStack::Instance().loadingCount(), 0) << c.name;
    EXPECT_FALSE(helper().isClicked) << c.name;
    EXPECT_EQ(FinishEvents(), 1) << c.name;
    // The time-out of the paid request does nothing.
    Seconds(11);
    EXPECT_FALSE(MessageBoxOpen()) << c.name;
    // What was paid is saved.
    Restart();
    Prepare();
    // The expected sum still starts from the balance read before the video, so a reward kept in
    // memory but never stored would fail here.
    EXPECT_EQ(record().ruby, ruby + c.diamonds) << c.name;
    EXPECT_EQ(record().life, life + c.lives) << c.name;
  }
}

TEST_F(RewardVideoTest, APreviewClosedEarlyPaysNothingAndEndsTheRequest) {
  host::AdManager* ads = StartAds();
  const std::int32_t ruby = record().ruby;
  helper().ShowRewardedVideoAds(TypeReward::Ruby);
  // 5 s of the 15 s are gone, hence the 10 s on the label.
  Seconds(5);
  ASSERT_TRUE(ads->rewardVideo()->showing());
  EXPECT_EQ(ads->rewardVideo()->countdownLabel->text(), "Reward in 10 s");
  ads->rewardVideo()->closeButton->Click();
  Frames(1);
  EXPECT_FALSE(ads->rewardVideo()->showing());
  EXPECT_EQ(playing, nullptr);
  EXPECT_EQ(record().ruby, ruby);
  EXPECT_FALSE(helper().isClicked);
  EXPECT_EQ(host::SceneStack::Instance().loadingCount(), 0) << "the screen is usable again";
  // Longer than the 25 s time-out, so a timer left running by the closed preview would have opened
  // the message box by now.
  Seconds(26);
  EXPECT_EQ(record().ruby, ruby);
  EXPECT_FALSE(MessageBoxOpen()) << "an ended request has no time-out";
  EXPECT_EQ(FinishEvents(), 0);
  // The next video is ready and pays.
  EXPECT_TRUE(ads->IsRewardAdLoaded());
  helper().ShowRewardedVideoAds(TypeReward::Ruby);
  Seconds(15.1);
  EXPECT_EQ(record().ruby, ruby + 10);
}

TEST_F(RewardVideoTest, NothingToShowEndsAfterTwentyFiveSecondsWithTheMessageBox) {
  // Must come before StartAds: the ads readied there depend on which songs are still locked.
  record().Level(20);  // every song unlocked: no preview
  host::AdManager* ads = host::AdManager::Get();
  ads->useInterstitial = false;  // and no stand-in card
  StartAds();
  ASSERT_FALSE(ads->IsRewardAdLoaded());
  const std::int32_t ruby = record().ruby;
  const std::int32_t life = record().life;
  helper().ShowRewardedVideoAds(TypeReward::Ruby);
  // Kept to compare after the second tap; a changed index would mean that a new time-out had been
  // started.
  const std::int32_t index = helper().indexTimeout;
  Seconds(10);
  // A second tap while pending: no new time-out, but the kind it asks for is what would pay.
  helper().ShowRewardedVideoAds(TypeReward::Life);
  EXPECT_EQ(helper().indexTimeout, index);
  EXPECT_EQ(helper().typeReward, TypeReward::Life);
  // 24.8 s after the first tap the request is still pending, and the next 0.4 s take it to 25.2 s.
  // Had the second tap restarted the clock, the end would only come at 35 s.
  Seconds(14.8);
  EXPECT_TRUE(helper().isClicked);
  EXPECT_FALSE(MessageBoxOpen());
  Seconds(0.4);
  EXPECT_FALSE(helper().isClicked);
  EXPECT_FALSE(helper().isAllowShowReward);
  EXPECT_EQ(host::SceneStack::Instance().loadingCount(), 0);
  ASSERT_TRUE(MessageBoxOpen());
  auto* box = dynamic_cast<MessageBoxController*>(host::SceneStack::Instance().Top());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->messageLabel->text(), "No video is available right now.");
  EXPECT_EQ(box->yesLabel->text(), "OK");
  EXPECT_FALSE(box->noButton->gameObject().activeSelf());
  box->yesButton->Click();
  Seconds(0.5);
  EXPECT_FALSE(MessageBoxOpen());
  // Neither kind is paid, neither the diamonds first asked for nor the lives of the second tap.
  EXPECT_EQ(record().ruby, ruby);
  EXPECT_EQ(record().life, life);
}

TEST_F(RewardVideoTest, WithOnlyTheStandInCardReadyClosingItPays) {
  record().Level(20);
  host::AdManager* ads = StartAds();
  ASSERT_FALSE(ads->IsRewardAdLoaded());
  ASSERT_TRUE(ads->IsInterRewardLoaded());
  const std::int32_t life = record().life;
  helper().ShowRewardedVideoAds(TypeReward::Life);
  Frames(1);
  host::InterstitialCard* card = ads->interstitial();
  ASSERT_TRUE(card->showing());
  // A card shown in place of a reward video has its own counter, apart from that of the ordinary
  // full-screen ads.
  EXPECT_EQ(ads->interRewardShown, 1);
  EXPECT_EQ(ads->interShown, 0);
  // One frame and 2.9 s stay just under the card's 3 s wait, during which even a direct Close() is
  // ignored. Another 0.2 s bring up the button.
  Seconds(2.9);
  card->Close();  // not yet: the close button is not there
  EXPECT_TRUE(card->showing());
  EXPECT_FALSE(card->closeButton->gameObject().activeSelf());
  Seconds(0.2);
  card->closeButton->Click();
  Frames(1);
  EXPECT_EQ(record().life, life + 2);
  EXPECT_FALSE(helper().isClicked);
  EXPECT_TRUE(ads->IsInterRewardLoaded()) << "a new stand-in is loaded";
}

TEST_F(RewardVideoTest, AStandInCardLeftOpenPastTheTimeOutStillPaysAndSaysNothingElse) {
  record().Level(20);
  host::AdManager* ads = StartAds();
  const std::int32_t ruby = record().ruby;
  helper().ShowRewardedVideoAds(TypeReward::Ruby);
  // Past both the card's 3 s wait and the 25 s time-out, so the close button works and the
  // time-out has had its chance to interfere.
  Seconds(30);
  EXPECT_TRUE(ads->interstitial()->showing());
  EXPECT_FALSE(MessageBoxOpen()) << "no 'no video' message over the card";
  ads->interstitial()->closeButton->Click();
  Frames(1);
  EXPECT_EQ(record().ruby, ruby + 10);
  EXPECT_FALSE(helper().isClicked);
  EXPECT_EQ(host::SceneStack::Instance().loadingCount(), 0);
}

TEST_F(RewardVideoTest, ThePreviewSoundsOnTheMenuMusicSourceAndTheMusicComesBack) {
  AudioEffectManager* audio = AudioEffectManager::Instance();
  // A clip much shorter than the 15 s preview, so the length check below can tell the two apart.
  audio->bgEffect =
      host::AudioClip::FromSamples("menu", std::vector<float>(48000 * 2, 0.1f), 48000);
  audio->PlayBG(0.0f);
  host::AdManager* ads = StartAds();
  // Both hooks have to be in place before the request: the first puts the preview on bgAu, the
  // second gives the source back to the menu clip.
  ads->playPreviewAudio = HouseServices::PlayPreview;
  ads->stopPreviewAudio = HouseServices::StopPreview;
  helper().ShowRewardedVideoAds(TypeReward::Ruby);
  Seconds(2);
  ASSERT_NE(audio->bgAu->clip, nullptr);
  EXPECT_NE(audio->bgAu->clip, audio->bgEffect) << "the menu music gave way";
  EXPECT_NEAR(audio->bgAu->clip->length(), 15.0f, 0.05f);
  EXPECT_TRUE(audio->bgAu->isPlaying());
  // The device runs on real time while the test's frames run faster: it has only started.
  EXPECT_GT(audio->bgAu->time(), 0.0f) << "it is heard";
  // 15.2 s in all, just past the end of the preview.
  Seconds(13.2);
  EXPECT_EQ(audio->bgAu->clip, audio->bgEffect) << "the menu music is back";
  EXPECT_TRUE(audio->bgAu->isPlaying());
}

TEST_F(RewardVideoTest, RewardVideosStayWhenAdsAreSwitchedOff) {
  host::AdManager* ads = StartAds();
  // Switched off after the ads were started and before the request, which still runs to its end
  // and pays the full 10.
  ads->SetNoAds(true);
  const std::int32_t ruby = record().ruby;
  helper().ShowRewardedVideoAds(TypeReward::Ruby);
  Seconds(15.1);
  EXPECT_EQ(record().ruby, ruby + 10);
}

}  // namespace
