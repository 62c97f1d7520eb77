// The overall leaderboard against a loopback stand-in of the server: one global request for two
// quick openings, the rows, the stored answer offline, the message without any, and the
// friends board's login prompt.
#include <gtest/gtest.h>

#include <map>

#include "host/core/Settings.hpp"
#include "host/input/Input.hpp"
#include "host/physics/Screen.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISystem.hpp"
#include "menus/Scenes.hpp"
#include "online/LevelRankingService.hpp"
#include "online/ParseClient.hpp"
#include "onlineui/LeaderBoardAvatar.hpp"
#include "onlineui/OnlineScenes.hpp"
#include "tests/online/OnlineTestSupport.hpp"
#include "tests/support/HostTest.hpp"
#include "tests/support/TestWebServer.hpp"
#include "util/DoOnMainThread.hpp"

namespace {

using testing_support::TestWebServer;
using Headers = std::map<std::string, std::string>;
using Answer = TestWebServer::PostAnswer;

class LeaderBoardTest : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host::Screen::SetSize(540, 960);
    host::Input::Install(engine());
    host::UISystem::Install(engine());
    host::SceneStack::Install(engine());
    DoOnMainThread::Ensure();
    RegisterOnlineScenes();
    server = std::make_unique<TestWebServer>(dataDir);
    server->OnPost("/parse/users", [](const std::string&, const Headers&) {
      return Answer{201, R"({"objectId":"u1","sessionToken":"r:t"})"};
    });
  }
  void TearDown() override {
    host::ResetProcessState();
    server.reset();
    host::Screen::Reset();
    HostTest::TearDown();
  }
  LeaderBoardAvatar* Open() {
    EXPECT_TRUE(host::SceneStack::Instance().ReplaceScreen(GetName(Scenes::LeaderBoardAvatar)));
    return dynamic_cast<LeaderBoardAvatar*>(
        host::SceneStack::Instance().Find(GetName(Scenes::LeaderBoardAvatar)));
  }
  std::unique_ptr<TestWebServer> server;
};

TEST_F(LeaderBoardTest, TheGlobalBoardSendsOneRequestForTwoQuickOpeningsAndShowsItsRows) {
  ParseClient::Instance().Configure(ServerSettings{server->BaseUrl() + "parse", "app", "key", 5});
  server->OnPost("/parse/functions/GetGlobalRanking", [](const std::string&, const Headers&) {
    return Answer{
        200,
        R"({"result":{"data":[{"level":3,"total_ranking":50012,"total_crown":5,"total_star":12,"user_id":"","user_name":"Mira"},{"level":1,"total_ranking":10001,"total_crown":1,"total_star":1,"user_id":"","user_name":""}],"extra":"","index_me":1,"result_code":1,"server_time":1}})"};
  });
  LeaderBoardAvatar* board = Open();
  ASSERT_NE(board, nullptr);
  board->ShowGlobal();  // a second tap while the first request runs
  ASSERT_TRUE(online_test::FramesUntil([&] { return board->rows[0].object->activeSelf(); }));
  EXPECT_EQ(board->rows[0].name->text(), "Mira");
  EXPECT_EQ(board->rows[0].crowns->text(), "5");
  EXPECT_EQ(board->rows[0].stars->text(), "12");
  EXPECT_EQ(board->rows[1].name->text(), "Unknown");
  EXPECT_FALSE(board->rows[2].object->activeSelf());
  // The shown answer is followed by one refresh for the next opening, and nothing more.
  ASSERT_TRUE(online_test::FramesUntil(
      [&] { return server->RequestCount("/parse/functions/GetGlobalRanking") == 2; }));
  Frames(10);
  EXPECT_EQ(server->RequestCount("/parse/functions/GetGlobalRanking"), 2);
  EXPECT_FALSE(host::Settings::GetString(LevelRankingService::kGlobalRankingKey).empty());
}

TEST_F(LeaderBoardTest, OfflineTheStoredAnswerIsShownAndWithoutOneAMessage) {
  LeaderBoardAvatar* board = Open();
  ASSERT_NE(board, nullptr);
  ASSERT_TRUE(online_test::FramesUntil([&] { return !board->message->text().empty(); }));
  EXPECT_EQ(board->message->text(), "The ranking could not be loaded.");
  EXPECT_FALSE(board->rows[0].object->activeSelf());

  GlobalRankingData stored;
  stored.data.push_back(GlobalRankingPlayer{2, 20003, 2, 3, "", "Lena"});
  host::Settings::SetString(LevelRankingService::kGlobalRankingKey,
                            JsonSerializer::Serialize(stored));
  ASSERT_TRUE(online_test::FramesUntil([&] { return board->globalIsFinish; }));
  board->ShowGlobal();
  ASSERT_TRUE(online_test::FramesUntil([&] { return board->rows[0].object->activeSelf(); }));
  EXPECT_EQ(board->rows[0].name->text(), "Lena");
  EXPECT_EQ(server->TotalRequests(), 0);

  board->ShowFriends();  // no social login: the prompt, no rows
  EXPECT_TRUE(board->loginPrompt->activeSelf());
  EXPECT_FALSE(board->rows[0].object->activeSelf());
}

}  // namespace
