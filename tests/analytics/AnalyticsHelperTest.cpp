// The events a run, a purchase and a level-up send, as the local file holds them; the names and
// keys of every other event; shared parameters never leaking from one event into the next.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analytics/AnalyticsHelper.hpp"
#include "host/core/Platform.hpp"
#include "tests/analytics/AnalyticsFile.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using analytics_test::Names;
using analytics_test::Params;
using analytics_test::ReadEvents;

// Calls the logging helper as the game would, then reads the service's local file back and
// compares it with the expected events. ExpectFile is the common check: it takes names and
// parameters in the order they were sent, and the number of events must match too. Tests that need
// a fresh file for each case run the fixture's TearDown and SetUp themselves.
class AnalyticsHelperTest : public testing_support::HostTest {
 protected:
  AnalyticsHelper& helper() { return *AnalyticsHelper::Instance(); }
  struct Expected {
    std::string name;
    std::string params;
  };
  void ExpectFile(const std::vector<Expected>& expected) {
    const auto events = ReadEvents();
    // The count comes first because the loop indexes both lists by the same position. A failure
    // here leaves ExpectFile but not the test that called it.
    ASSERT_EQ(events.size(), expected.size()) << ::testing::PrintToString(Names(events));
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(events[i].name, expected[i].name) << i;
      EXPECT_EQ(Params(events[i]), expected[i].params) << expected[i].name;
    }
  }
};

TEST_F(AnalyticsHelperTest, ARunAPurchaseAndALevelUpReachTheLocalFile) {
  // The order a player meets them: buy a song, play it, see the result, reach a level.
  helper().LogNormalSongPurchase("Minuet in G");
  helper().LogOpenScene("MainGame");
  helper().LogSongStart("Minuet in G");
  helper().LogOpenScene("ResultUI");
  helper().LogSongEnd("Minuet in G");
  // The file must show 10 as bad, 30 as good and 60 as pefect.
  helper().LogPefectGoodBad(10, 30, 60);
  // Of the four arguments, the 3 and the 1 reach the file, as stars and crowns; the song name and
  // 1234 are not expected there.
  helper().LogLevelFinished("Minuet in G", 1234, 3, 1);
  helper().LogLevelUp(4);
  helper().LogBuyInGameItem("life", 5, 25);
  // Parameters are listed in key order, not argument order: the purchase passes quantity 5 before
  // price 25, yet Price comes before Quantity in the text.
  ExpectFile({
      {"Normal song purchase", "song_name=Minuet in G"},
      {"Open Scene", "Scene name=MainGame"},
      {"Song start", "song_name=Minuet in G"},
      {"Open Scene", "Scene name=ResultUI"},
      {"Song end", "song_name=Minuet in G"},
      {"Note percent", "bad=10;good=30;pefect=60"},
      {"Level Finished", "crowns=1;stars=3"},
      {"Lvlup", "Level=4"},
      {"Buy Ingame Item", "Item Type=life;Price=25;Quantity=5"},
  });
  // Each line carries the installation's random id and nothing else about the player.
  const auto events = ReadEvents();
  for (const auto& e : events) EXPECT_EQ(e.installationId, host::Platform::DeviceUniqueId());
  std::ifstream in(host::AnalyticsService::FilePath());
  std::string line;
  std::getline(in, line);
  // Counts the top-level fields of the first line, so a field added to the stored event fails here
  // until someone has looked at what it reveals.
  EXPECT_EQ(nlohmann::json::parse(line).size(), 5u) << line;
  // Sequence numbers start at 1 in a fresh file, so the last of the nine events carries 9.
  EXPECT_EQ(events.back().sequence, static_cast<std::int64_t>(events.size()));
}

TEST_F(AnalyticsHelperTest, EveryOtherEventHasItsNameAndKeys) {
  struct Case {
    std::function<void(AnalyticsHelper&)> call;
    std::vector<Expected> sent;
  };
  // Names and keys are compared letter for letter, spelling, capitals and spaces included, so
  // renaming one in the helper fails its case. A call may send two events, as the end of a battle
  // does, or none.
  const std::vector<Case> cases = {
      {[](auto& h) { h.LogGameOpened(); }, {{"game started", ""}}},
      {[](auto& h) { h.LogLevelStarted("Ode"); }, {{"Level Start", "Song name=Ode"}}},
      {[](auto& h) { h.LogClickItem("Post screenshot"); },
       {{"item Clicked", "item=Post screenshot"}}},
      {[](auto& h) { h.LogButtonClick("Rate", "5 stars"); }, {{"Rate", "Rate=5 stars"}}},
      {[](auto& h) { h.LogFBLoginAll("result"); }, {{"FB login all", "Login=result"}}},
      {[](auto& h) { h.LogFBLogin(); }, {{"FB login", ""}}},
      {[](auto& h) { h.LogFBInviteClick(true); }, {{"FB Invite Friend Click setting", ""}}},
      {[](auto& h) { h.LogFBInviteClick(false); }, {{"FB Invite Friend Click", ""}}},
      {[](auto& h) { h.LogFBInviteSuccess(true); }, {{"Fb Invite Success setting", ""}}},
      {[](auto& h) { h.LogFBInviteSuccess(false); }, {{"Fb Invite Success", ""}}},
      {[](auto& h) { h.LogRewardVideoStart(); }, {{"Rewarded video start", ""}}},
      {[](auto& h) { h.LogRewardVideoFinish(); }, {{"Rewarded video finish", ""}}},
      {[](auto& h) { h.LogTutorialYes(); }, {{"Play Turtorial_Yes", ""}}},
      {[](auto& h) { h.LogTutorialNo(); }, {{"Play Turtorial_No", ""}}},
      {[](auto& h) { h.LogTutorialStep("3"); }, {{"Tutorial", "Tutorial=3"}}},
      {[](auto& h) { h.LogTutorialInSettingScene(); }, {{"Tutorial_Setting", ""}}},
      {[](auto& h) { h.LogOnBoarding("step2"); }, {{"Onboarding", "Onboarding=step2"}}},
      {[](auto& h) { h.LogABOnBoarding("ab_onboarding_new"); },
       {{"AB_Onboarding", "AB_Onboarding=ab_onboarding_new"}}},
      {[](auto& h) { h.LogABGameplayTile("round"); },
       {{"AB_gameplay_tile", "AB_gameplay_tile=round"}}},
      {[](auto& h) { h.LogABTest("colour", "blue"); }, {{"AB TEST", "colour=blue"}}},
      {[](auto& h) { h.LogAdExpired("house-banner"); }, {{"AD Expired", "id=house-banner"}}},
      {[](auto& h) { h.LogEventChallenge(1); }, {{"Challenge beginer", ""}}},
      {[](auto& h) { h.LogEventChallenge(2); }, {{"Challenge skilled", ""}}},
      {[](auto& h) { h.LogEventChallenge(3); }, {{"Challenge skilled", ""}}},
      {[](auto& h) { h.LogBattleModeClick(); }, {{"Battle Mode click", ""}}},
      {[](auto& h) { h.LogBattleModePlay(); }, {{"Battle Mode play", ""}}},
      {[](auto& h) { h.LogBattleModeFinish(true); },
       {{"Battle Mode finish", ""}, {"Battle Mode Win", ""}}},
      {[](auto& h) { h.LogBattleModeFinish(false); },
       {{"Battle Mode finish", ""}, {"Battle Mode Lose", ""}}},
      {[](auto& h) { h.LogQuest("Play 3 songs"); }, {{"Play 3 songs", ""}}},
      {[](auto& h) {
         // The empty list below makes ExpectFile insist that these three calls write nothing at
         // all.
         h.LogShareSocial();
         h.LogAchievement();
         h.LogEventOnline();
       },
       {}},
  };
  for (const Case& c : cases) {
    // The framework has already run SetUp once, so each round first tears that down and then
    // starts again with an empty file. The framework's own TearDown closes the last round.
    TearDown();
    SetUp();
    // A parameter left over from an earlier event must not ride along.
    AnalyticsHelper::parameters["stale"] = std::string("left over");
    // The helper is looked up again in each round, because the one from the round before went with
    // its world.
    c.call(helper());
    // A leaked parameter would show as "stale=left over" in the text and break the exact match,
    // even for events that expect no parameters.
    ExpectFile(c.sent);
  }
}

TEST_F(AnalyticsHelperTest, OnlyQuestsAreSentWithHostAnalyticsOff) {
  // Quests do not follow this switch, while the song start and the level-up do, so one event out
  // of three is left in the file.
  helper().useHostAnalytics = false;
  helper().LogSongStart("Ode");
  helper().LogLevelUp(2);
  helper().LogQuest("Finish a song");
  ExpectFile({{"Finish a song", ""}});
}

TEST_F(AnalyticsHelperTest, AnEmptyEventNameIsRefusedWithAnError) {
  // Both calls use the caller's text as the event name, so an empty string from the game reaches
  // the service's check by two routes.
  helper().LogButtonClick("", "x");
  helper().LogQuest("");
  EXPECT_TRUE(ReadEvents().empty());
  EXPECT_TRUE(log.Contains("argument error"));
}

TEST_F(AnalyticsHelperTest, ASecondHelperDestroysItselfAndTheFirstStays) {
  AnalyticsHelper* first = AnalyticsHelper::Instance();
  host::GameObject* other = world().CreateObject("another");
  other->AddComponent<AnalyticsHelper>();
  // The checks wait for one frame, so that the second component has had the chance to start and be
  // removed.
  Frames(1);
  EXPECT_EQ(AnalyticsHelper::Instance(), first);
  EXPECT_EQ(world().FindObjectOfType<AnalyticsHelper>(true), first);
}

}  // namespace
