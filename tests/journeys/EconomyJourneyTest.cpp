// Journeys that pay or spend: diamonds, lives, quests and rewards, each played through the real
// game from process start with injected input, and the stored files read back with the game's
// own decoders to the exact figure.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/journeys/PlayerJourneyFixture.hpp"
#include "tests/support/TestWebServer.hpp"

namespace {

using namespace journey_test;

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A double tap on the offer's price: the second tap lands while the offer fades out and must
// neither pay again nor spend the run's next continue, so the next miss offers it once more.
TEST_F(PlayerJourney, ADoubleTapOnTheContinuePricePaysOnce) {
  FirstStart();
  auto prepared = StoredProfile();
  ASSERT_NE(prepared, nullptr);
  prepared->ruby = 50;
  StoreProfile(*prepared);

  Play(
      "wait-scene MainGame within 30\nwait-scene ContinuePopup within 60\nwait 0.5\n"
      "click x 3 within 5\nclick x 3 within 1\n"
      "wait 1\nexpect-scene MainGame\n"
      "wait-scene ContinuePopup within 60\nclick No thanks within 5\n"
      "wait-scene ResultUI within 20\nwait 1\nquit\n",
      {"--song", "lullaby", "--bot", "perfect", "--miss-at", "20", "--no-ads"});
  EXPECT_EQ(child->exitCode(), 0) << child->Describe();
  EXPECT_EQ(Count(ReadAll(data / "analytics" / "events.jsonl"), "\"Continue Game\""), 1);
  auto stored = StoredProfile();
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->ruby, 50 - 3);
  EXPECT_EQ(stored->rubies_spend, prepared->rubies_spend - 3);
}

// A game server on loopback that offers two weekly rewards until they are acknowledged, and
// records every acknowledgement. The requests come on the server's threads.
class RewardServer {
 public:
  RewardServer() : server_(fs::temp_directory_path()) {
    using Headers = std::map<std::string, std::string>;
    using Answer = testing_support::TestWebServer::PostAnswer;
    server_.OnPost("/parse/users", [](const std::string&, const Headers&) {
      return Answer{201, R"({"objectId":"u1","sessionToken":"r:t"})"};
    });
    server_.OnPost("/parse/functions/CheckReward", [this](const std::string&, const Headers&) {
      std::lock_guard lock(mutex_);
      std::string list;
      for (const auto& [id, element] : offered_) {
        if (acked_.find("\"" + id + "\"") != std::string::npos) continue;
        list += (list.empty() ? "" : ",") + element;
      }
      return Answer{200, R"({"result":[)" + list + "]}"};
    });
    server_.OnPost("/parse/functions/AckReward", [this](const std::string& body, const Headers&) {
      std::lock_guard lock(mutex_);
      acked_ += body + "\n";
      ++ackCalls_;
      return Answer{200, R"({"result":{"acked":1}})"};
    });
  }
  std::vector<std::string> Args() const {
    return {"--server-url", server_.BaseUrl() + "parse", "--server-app-id", "app", "--server-key",
            "key"};
  }
  std::string acked() const {
    std::lock_guard lock(mutex_);
    return acked_;
  }
  int ackCalls() const {
    std::lock_guard lock(mutex_);
    return ackCalls_;
  }
  int checks() const { return server_.RequestCount("/parse/functions/CheckReward"); }

 private:
  testing_support::TestWebServer server_;
  mutable std::mutex mutex_;
  const std::vector<std::pair<std::string, std::string>> offered_ = {
      {"week-b", R"({"challengeType":"beginner","ruby":40,"rewardId":"week-b"})"},
      {"week-s", R"({"challengeType":"skilled","ruby":100,"rewardId":"week-s"})"}};
  std::string acked_;
  int ackCalls_ = 0;
};

// Two modes pay in one week: one pop-up shows both rewards one after the other, the back key
// pays the first as Collect pays the second, and the server hears of exactly those two.
TEST_F(PlayerJourney, TwoWeeklyRewardsAreBothPaidAndAcknowledged) {
  RewardServer server;
  FirstStart(server.Args());
  auto prepared = StoredProfile();
  ASSERT_NE(prepared, nullptr);

  const auto first = tmp / "first.png";
  const auto second = tmp / "second.png";
  Play(
      "wait-scene HomeUI within 60\nwait 0.5\nkey Escape\nwait 0.5\n"
      "open ChallengeListUI\nwait-scene WeeklyReward within 20\nwait 0.5\nscreenshot " +
          first.string() + "\nkey Escape\nwait 0.5\nexpect-scene WeeklyReward\nscreenshot " +
          second.string() +
          "\nclick Collect within 5\nwait 1\nexpect-scene ChallengeListUI\nwait 1\nquit\n",
      server.Args());
  EXPECT_EQ(child->exitCode(), 0) << child->Describe();
  EXPECT_TRUE(fs::is_regular_file(first));
  EXPECT_TRUE(fs::is_regular_file(second));
  auto stored = StoredProfile();
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->ruby, prepared->ruby + 40 + 100);
  EXPECT_EQ(stored->rubies_achive, prepared->rubies_achive + 40 + 100);
  EXPECT_EQ(server.ackCalls(), 2) << server.acked();
  EXPECT_NE(server.acked().find(R"("reward_ids":["week-b"])"), std::string::npos) << server.acked();
  EXPECT_NE(server.acked().find(R"("reward_ids":["week-s"])"), std::string::npos) << server.acked();
  EXPECT_FALSE(fs::exists(data / "WeeklyRewardPaid")) << "every payment acknowledged";
}

}  // namespace
