// The providers' holder: every slot starts null and says so, a set provider takes the calls, and
// a null one answers "nothing" and notes each call once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "menus/GameProviders.hpp"
#include "tests/menus/FakeProviders.hpp"
#include "tests/support/HostTest.hpp"

namespace {

// Checks the GameProviders holder from both sides: first with its null providers, then with a
// FakeProviders installed in some slots. The tests read the outcome from return values, callbacks,
// the list of absent names and the log that the HostTest base offers.
class GameProvidersTest : public testing_support::HostTest {};

TEST_F(GameProvidersTest, EverySlotIsNullUntilSetAndTheAbsentOnesAreSaidAtStart) {
  GameProviders providers;
  const std::vector<std::string> all = {"game server", "analytics",  "social network",
                                        "ads",         "menu sound", "navigation"};
  EXPECT_EQ(providers.Absent().size(), all.size());
  for (const std::string& name : all) {
    EXPECT_NE(std::find(providers.Absent().begin(), providers.Absent().end(), name),
              providers.Absent().end())
        << name;
  }
  FakeProviders fake;
  fake.InstallAds(providers);
  fake.InstallMenuSound(providers);
  // Compares the order too: the holder lists analytics after the social network, unlike `all`
  // above, which is only searched by name.
  EXPECT_EQ(providers.Absent(),
            (std::vector<std::string>{"game server", "social network", "analytics", "navigation"}));
  providers.ReportAbsent();
  EXPECT_TRUE(log.Contains("No game server provider is wired"));
  EXPECT_FALSE(log.Contains("No ads provider"));
  // Null puts the null provider back.
  providers.Set(static_cast<AdsProvider*>(nullptr));
  // Ads is absent again while the menu sound stays set: six slots less one.
  EXPECT_EQ(providers.Absent().size(), 5u);
}

TEST_F(GameProvidersTest, ASetProviderTakesTheCallsAndANullOneAnswersNothingOnce) {
  GameProviders providers;
  // Starts as true, so a false afterwards proves that the callback ran.
  bool stored = true;
  std::string reason;
  providers.gameServer().SaveObject("Feedback", {{"text", "hi"}},
                                    [&](bool ok, const std::string& why) {
                                      stored = ok;
                                      reason = why;
                                    });
  EXPECT_FALSE(stored) << "a form hears that nothing was stored";
  EXPECT_EQ(reason, "no backend");
  EXPECT_FALSE(providers.ads().ShowRewardVideo(AdsProvider::kLives)) << "the caller tells why";
  EXPECT_EQ(providers.gameServer().ChallengeTotalUser(), -1) << "unknown";
  EXPECT_FALSE(providers.navigation().SetupGameFont("English"));
  bool loggedIn = false;
  providers.social().Login([&] { loggedIn = true; });
  EXPECT_TRUE(loggedIn) << "start-up goes on without a social network";
  providers.social().ShareResult();
  providers.social().ShareResult();
  EXPECT_EQ(log.Count("the share component (post a screenshot)"), 1);
  EXPECT_TRUE(providers.WasMissing("the share component (post a screenshot)"));

  FakeProviders fake;
  int videos = 0;
  fake.showRewardVideo = [&](int) { ++videos; };
  fake.InstallAds(providers);
  EXPECT_TRUE(providers.ads().ShowRewardVideo(AdsProvider::kDiamonds));
  EXPECT_EQ(videos, 1);
  // The null provider was asked only for a lives video. The diamonds request came after
  // InstallAds, so nothing was noted under that name.
  EXPECT_FALSE(providers.WasMissing("the reward video for diamonds"));
}

}  // namespace
