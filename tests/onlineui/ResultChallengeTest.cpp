// The result screen's challenge path on the real client: after a challenge run the screen posts
// the score ("AddScore") and shows its global place ("SortGlobally"), against a stand-in of the
// server and, when scripts/test.d/server.sh gives one, the real server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "host/ui/Label.hpp"
#include "online/ChallengeService.hpp"
#include "online/GlobalService.hpp"
#include "online/ParseClient.hpp"
#include "onlineui/ChallengeItemView.hpp"
#include "onlineui/ChallengeListView.hpp"
#include "onlineui/OnlineGameServer.hpp"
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
    manager().providers.Set(&gameServer);
  }
  OnlineGameServer gameServer;  // the result screen's calls as the game wires them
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

// The challenge rows play the content pack's own challenge songs: Play opens the game with the
// row's song and mode, and the result screen of that run posts the score as a challenge.
TEST_F(ResultChallengeTest, PlayOnAChallengeRowRunsThePacksChallengeSongAndPostsItsScore) {
  std::ifstream file(std::string(TILES_CONTENT_PACK) + "/songs.tsv");
  ASSERT_TRUE(file) << "the content pack's catalogue";
  std::stringstream text;
  text << file.rdbuf();
  auto pack = ConfigSongData::LoadCatalogue(text.str());
  ASSERT_TRUE(pack) << pack.Error();
  ConfigManager::Instance().configSongData = std::move(pack).Value();
  RegisterOnlineScenes();  // the real challenge screen instead of the fixture's stand-in

  TestWebServer server(dataDir);
  std::vector<std::string> posted;
  server.OnPost("/parse/users", [](const std::string&, const Headers&) {
    return Answer{201, R"({"objectId":"u1","sessionToken":"r:t"})"};
  });
  server.OnPost("/parse/functions/GetTotalUser", [](const std::string&, const Headers&) {
    return Answer{200, R"({"result":12})"};
  });
  server.OnPost("/parse/functions/AddScore", [&](const std::string& body, const Headers&) {
    posted.push_back(body);
    return Answer{200, R"({"result":null})"};
  });
  server.OnPost("/parse/functions/SortGlobally", [](const std::string&, const Headers&) {
    return Answer{200, R"({"result":50})"};
  });
  ParseClient::Instance().Configure(ServerSettings{server.BaseUrl() + "parse", "app", "key", 5});

  const struct {
    const char* row;
    const char* store;
    BtnFunc button;
    GameMode mode;
    int score;
  } cases[] = {
      {"beginner", "twinkle", BtnFunc::Challenge_begginer, GameMode::CHALLENGE_BEGINNER, 140},
      {"skilled", "entertainer", BtnFunc::Challenge_skilled, GameMode::CHALLENGE_SKILLED, 260},
      {"master", "turkishmarch", BtnFunc::Challenge_master, GameMode::CHALLENGE_MASTER, 390},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    posted.clear();
    ASSERT_TRUE(stack().ReplaceScreen(GetName(Scenes::ChallengeListUI)));
    Frames(2);
    ASSERT_NE(ChallengeListView::Instance(), nullptr);
    ChallengeItemView* row = nullptr;
    for (ChallengeItemView* r : ChallengeListView::Instance()->listItemData) {
      if (r->Name() == c.row) row = r;
    }
    ASSERT_NE(row, nullptr);
    log.Clear();
    row->OnChallengeButtonClicked();
    Frames(30);  // as long as the game scene takes to open
    EXPECT_FALSE(log.Contains("no catalogue song"));
    EXPECT_EQ(stack().currentScreen(), "MainGame");
    const auto song = GlobalService::Instance()->CurrentSongPlay();
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->storeID, c.store);
    EXPECT_EQ(song->typeSong, row->typeSong);
    EXPECT_EQ(TessaroGameplayData::Instance().btnFunc, c.button);

    // The game scene takes the requested mode as the run starts; the run ends with a score.
    TessaroGameplayData::Instance().ApplyRequestedMode();
    EXPECT_EQ(TessaroGameplayData::Instance().gameMode, c.mode);
    Counter::Clear();
    Counter::Count(Counter::KeyScore, c.score);
    TessaroGameplayData::Instance().star = 1;
    ResultSceneController* result = OpenResult();
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(online_test::FramesUntil([&] { return !posted.empty(); }));
    const auto body = nlohmann::json::parse(posted.front());
    EXPECT_EQ(body["score"], c.score);
    EXPECT_EQ(body["challengeType"], c.row);
  }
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
  // The run's start: the count asked (which starts the run on the server), then a run long
  // enough for its score.
  std::optional<std::int64_t> total;
  ChallengeService::Instance().GetTotalUser("master", [&](std::int64_t n) { total = n; });
  ASSERT_TRUE(online_test::FramesUntil([&] { return total.has_value(); }));
  if (!online_test::AgeServerRuns(300)) GTEST_SKIP() << "TILES_SERVER_DATA is not set";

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
