// The result screen's challenge path on the real client: after a challenge run the screen posts
// the score ("AddScore") and shows its global place ("SortGlobally"), against a stand-in of the
// server and, when scripts/test.d/server.sh gives one, the real server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "host/ui/Label.hpp"
#include "online/ChallengeService.hpp"
#include "online/ParseClient.hpp"
#include "onlineui/OnlineScenes.hpp"
#include "tests/online/OnlineTestSupport.hpp"
#include "tests/results/ResultTestSupport.hpp"
#include "tests/support/TestWebServer.hpp"
#include "util/DoOnMainThread.hpp"

namespace {

using testing_support::TestWebServer;
using Headers = std::map<std::string, std::string>;
using Answer = TestWebServer::PostAnswer;

class ResultChallengeTest : public result_test::ResultTest {
 protected:
  void SetUp() override {
    result_test::ResultTest::SetUp();
    DoOnMainThread::Ensure();
    ConnectResultServices();
  }
};

TEST_F(ResultChallengeTest, AChallengeRunPostsItsScoreAndShowsItsGlobalPlace) {
  TestWebServer server(dataDir);
  std::string posted;
  server.OnPost("/parse/users", [](const std::string&, const Headers&) {
    return Answer{201, R"({"objectId":"u1","sessionToken":"r:t"})"};
  });
  server.OnPost("/parse/functions/AddScore", [&](const std::string& body, const Headers&) {
    posted = body;
    return Answer{200, R"({"result":null})"};
  });
  server.OnPost("/parse/functions/SortGlobally", [](const std::string& body, const Headers&) {
    EXPECT_NE(body.find(R"("totalUser":40)"), std::string::npos) << body;
    return Answer{200, R"({"result":37.5})"};
  });
  ParseClient::Instance().Configure(ServerSettings{server.BaseUrl() + "parse", "app", "key", 5});
  ChallengeService::Instance().currentTotalUser = 40;  // asked when the challenge began

  FakeRun(321, 2, 0, 0, 0, GameMode::CHALLENGE_SKILLED);
  ResultSceneController* result = OpenResult();
  ASSERT_NE(result, nullptr);
  ASSERT_TRUE(online_test::FramesUntil(
      [&] { return result->playersGloballyLabel->text() == "Better than 37.50% of players"; }));
  ASSERT_TRUE(online_test::FramesUntil([&] { return !posted.empty(); }));
  const auto body = nlohmann::json::parse(posted);
  EXPECT_EQ(body["score"], 321);
  EXPECT_EQ(body["challengeType"], "skilled");
  EXPECT_EQ(ChallengeService::StoredMyScore().skilled, 321);
}

TEST_F(ResultChallengeTest, WithoutAPlayerCountNoPlaceIsAskedAndOfflineTheRunStillEnds) {
  ChallengeService::Instance().currentTotalUser = -1;
  FakeRun(100, 1, 0, 0, 0, GameMode::CHALLENGE_BEGINNER);
  ResultSceneController* result = OpenResult();
  ASSERT_NE(result, nullptr);
  Frames(5);
  EXPECT_EQ(ParseClient::Instance().SentCount(), 0);
  EXPECT_TRUE(log.Contains("AddScore err The game server is off"));
  EXPECT_EQ(ChallengeService::StoredMyScore().beginner, 100);
}

TEST_F(ResultChallengeTest, LiveServerTheResultScreenPlacesAChallengeRun) {
  const char* url = std::getenv("PARSE_URL");
  const char* app = std::getenv("PARSE_APP_ID");
  const char* key = std::getenv("PARSE_REST_KEY");
  if (url == nullptr || app == nullptr || key == nullptr) {
    GTEST_SKIP() << "no game server: PARSE_URL, PARSE_APP_ID and PARSE_REST_KEY are not set";
  }
  ParseClient::Instance().Configure(ServerSettings{url, app, key, 5});
  std::optional<std::int64_t> total;
  ChallengeService::Instance().GetTotalUser("master", [&](std::int64_t n) { total = n; });
  ASSERT_TRUE(online_test::FramesUntil([&] { return total.has_value(); }));

  FakeRun(4321, 3, 0, 0, 0, GameMode::CHALLENGE_MASTER);
  ResultSceneController* result = OpenResult();
  ASSERT_NE(result, nullptr);
  ASSERT_TRUE(online_test::FramesUntil([&] {
    return result->playersGloballyLabel->text().rfind("Better than ", 0) == 0;
  })) << result->playersGloballyLabel->text();
  // The posted run becomes this installation's best on the server (the post may still be on
  // its way when the first question arrives, so it is asked again, a bounded number of times).
  std::int32_t best = -1;
  for (int i = 0; i < 20 && best != 4321; ++i) {
    std::optional<ChallengeBestScore> mine;
    ChallengeService::Instance().GetMyScore([&](const ChallengeBestScore& s, bool) { mine = s; });
    ASSERT_TRUE(online_test::FramesUntil([&] { return mine.has_value(); }));
    best = mine->master;
  }
  EXPECT_EQ(best, 4321);
}

}  // namespace
