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
#include "host/ui/ScrollView.hpp"
#include "host/ui/UISystem.hpp"
#include "menus/Scenes.hpp"
#include "online/LevelRankingService.hpp"
#include "online/ParseClient.hpp"
#include "onlineui/LeaderBoardAvatar.hpp"
#include "onlineui/LevelRanking.hpp"
#include "onlineui/OnlineScenes.hpp"
#include "player/PlayerDataService.hpp"
#include "startup/ConfigSongDataItem.hpp"
#include "tests/online/OnlineTestSupport.hpp"
#include "tests/support/HostTest.hpp"
#include "tests/support/TestWebServer.hpp"
#include "util/DoOnMainThread.hpp"
#include "util/MessageBus.hpp"

namespace {

using testing_support::TestWebServer;
using Headers = std::map<std::string, std::string>;
using Answer = TestWebServer::PostAnswer;

class LeaderBoardTest : public testing_support::HostTest {
 protected:
  // Installs the engine parts first, then registers the online scenes, so that Open() can find
  // them by name.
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
    // Undoes the SetSize of SetUp, so the 540 by 960 screen does not leak into other tests.
    host::Screen::Reset();
    HostTest::TearDown();
  }
  // Returns null if the scene is missing or of another type. The EXPECT does not stop the test, so
  // callers assert on the pointer. Opening already starts a load of the global board, with no call
  // to ShowGlobal.
  LeaderBoardAvatar* Open() {
    EXPECT_TRUE(host::SceneStack::Instance().ReplaceScreen(GetName(Scenes::LeaderBoardAvatar)));
    return dynamic_cast<LeaderBoardAvatar*>(
        host::SceneStack::Instance().Find(GetName(Scenes::LeaderBoardAvatar)));
  }
  std::unique_ptr<TestWebServer> server;
};

TEST_F(LeaderBoardTest, TheGlobalBoardSendsOneRequestForTwoQuickOpeningsAndShowsItsRows) {
  ParseClient::Instance().Configure(ServerSettings{server->BaseUrl() + "parse", "app", "key", 5});
  // The second player has an empty name on purpose, to show the "Unknown" fallback, and two
  // players leave the third row hidden.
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
  // The answer is also kept in the settings, under the key from which the offline test below feeds
  // the board.
  EXPECT_FALSE(host::Settings::GetString(LevelRankingService::kGlobalRankingKey).empty());
}

TEST_F(LeaderBoardTest, OfflineTheStoredAnswerIsShownAndWithoutOneAMessage) {
  LeaderBoardAvatar* board = Open();
  ASSERT_NE(board, nullptr);
  // No server is configured and nothing is stored yet, so the first load can end only in the
  // message.
  ASSERT_TRUE(online_test::FramesUntil([&] { return !board->message->text().empty(); }));
  EXPECT_EQ(board->message->text(), "The ranking could not be loaded.");
  EXPECT_FALSE(board->rows[0].object->activeSelf());

  GlobalRankingData stored;
  stored.data.push_back(GlobalRankingPlayer{2, 20003, 2, 3, "", "Lena"});
  // Written under the service's own key and in its serialised form, so the board reads it as if an
  // earlier answer had been kept.
  host::Settings::SetString(LevelRankingService::kGlobalRankingKey,
                            JsonSerializer::Serialize(stored));
  // The first load has to be over before the board is asked again, since an opening during a
  // running load does not start another request, as the test above shows.
  ASSERT_TRUE(online_test::FramesUntil([&] { return board->globalIsFinish; }));
  board->ShowGlobal();
  ASSERT_TRUE(online_test::FramesUntil([&] { return board->rows[0].object->activeSelf(); }));
  EXPECT_EQ(board->rows[0].name->text(), "Lena");
  EXPECT_EQ(server->TotalRequests(), 0);

  board->ShowFriends();  // no social login: the prompt, no rows
  EXPECT_TRUE(board->loginPrompt->activeSelf());
  EXPECT_FALSE(board->rows[0].object->activeSelf());
}

TEST_F(LeaderBoardTest, WhileShownTheBoardFollowsTheRankingSyncAndAFailedLogin) {
  MessageBus::Instance();
  LeaderBoardAvatar* board = Open();
  ASSERT_NE(board, nullptr);
  // Lets the opening's own load end first, so that its late result cannot change the friends view
  // checked next.
  ASSERT_TRUE(online_test::FramesUntil([&] { return board->globalIsFinish; }));
  board->ShowFriends();
  ASSERT_TRUE(board->loginPrompt->activeSelf());

  // The login button: loading, no prompt, unsynced; a failed login brings the prompt back.
  board->OnLoginClicked();
  EXPECT_TRUE(board->loading->activeSelf());
  EXPECT_FALSE(board->loginPrompt->activeSelf());
  EXPECT_FALSE(board->syncdata);
  EXPECT_TRUE(log.Contains("Log in facebook in golobal leaderboard"));
  MessageBus::Annouce(Message(MessageBusType::FacebookLoginFailed));
  // The announcement is given two frames to reach the board before its effect is checked.
  Frames(2);
  EXPECT_FALSE(board->loading->activeSelf());
  EXPECT_TRUE(board->loginPrompt->activeSelf());

  // The store's sync: synced again, and the shown board (the global one now) is filled.
  board->friendsShown = false;
  // The offline opening already left this same text, so it is cleared first. Only then does a
  // non-empty message prove that the sync filled the board again.
  board->message->SetText("");
  MessageBus::Annouce(Message(MessageBusType::FinishSyncLevelRanking));
  Frames(2);
  EXPECT_TRUE(board->syncdata);
  ASSERT_TRUE(online_test::FramesUntil([&] { return !board->message->text().empty(); }));
  EXPECT_EQ(board->message->text(), "The ranking could not be loaded.");

  // Hidden, it listens no more.
  ASSERT_TRUE(online_test::FramesUntil([&] { return board->globalIsFinish; }));
  // The board is replaced here and its pointer is not read again. What is checked is that both
  // messages can still be announced, and frames run, with the board gone.
  ASSERT_TRUE(host::SceneStack::Instance().ReplaceScreen(GetName(Scenes::ChallengeListUI)));
  Frames(2);
  MessageBus::Annouce(Message(MessageBusType::FacebookLoginFailed));
  MessageBus::Annouce(Message(MessageBusType::FinishSyncLevelRanking));
  Frames(2);
}

}  // namespace

namespace {

// Drives one screen through three states of the store: not initialised, two players, then fifteen
// and back to two. The screen is not told of changes in the store, so each state is followed by a
// call to Show.
TEST_F(LeaderBoardTest, TheSongRankingShowsTheStoresListOrItsNote) {
  auto song = std::make_shared<ConfigSongDataItem>();
  song->id = 9;
  song->songName = "Canon";
  ASSERT_TRUE(host::SceneStack::Instance().ReplaceScreen(
      GetName(Scenes::LevelRanking), std::shared_ptr<const ConfigSongDataItem>(song)));
  auto* screen =
      dynamic_cast<LevelRanking*>(host::SceneStack::Instance().Find(GetName(Scenes::LevelRanking)));
  ASSERT_NE(screen, nullptr);
  Frames(2);
  // The store is not initialised in a normal run: no rows, the note.
  EXPECT_EQ(screen->songName->text(), "Canon");
  EXPECT_FALSE(screen->listFriendView[0].object->activeSelf());
  EXPECT_TRUE(screen->note->gameObject().activeSelf());

  PlayerDataService::Instance().Init();
  // The local player gets an id before the store starts, so that the later score of "me" belongs
  // to someone.
  PlayerDataService::Instance().GetPlayerData()->facebook_id = "me";
  LevelRankingService& store = LevelRankingService::Instance();
  store.Initial();
  OnePlayerRankingData f;
  f.id = "f";
  f.name = "Ann";
  // Scores are keyed by song id, so the 9 has to match song->id for Ann to appear in this song's
  // list.
  f.rank[9] = PlayerSongModel(9, 2, 3, 640);
  store.infoAllSong->dicFriend["f"] = f;
  store.UpdateNewRankingData(store.infoAllSong->GetAllFriendByList());
  // Adds the local player after the friends' list is rebuilt. Each later change of the store
  // repeats the same two steps in this order.
  store.AddorUpdateMeScore(9, 0, 2, 0);
  screen->Show(song);
  EXPECT_FALSE(screen->note->gameObject().activeSelf());
  EXPECT_EQ(screen->listFriendView[0].name->text(), "Ann");
  // Ann has 2 crowns and 3 stars, and the crowns win. The local player below has 0 crowns and 2
  // stars, so the stars are shown, and a score of 0 appears as "-".
  EXPECT_EQ(screen->listFriendView[0].award->text(), "2 crowns");
  EXPECT_EQ(screen->listFriendView[1].score->text(), "-");
  EXPECT_EQ(screen->listFriendView[1].award->text(), "2 stars");
  EXPECT_FALSE(screen->listFriendView[2].object->activeSelf());
  EXPECT_FALSE(screen->drag->scrollEnabled) << "two rows do not drag";

  // More friends than the screen's rows: a row each, in order, and the list drags.
  for (int i = 0; i < 13; ++i) {
    OnePlayerRankingData more;
    more.id = "g" + std::to_string(i);
    more.name = "P" + std::to_string(i);
    more.rank[9] = PlayerSongModel(9, 1, 0, 100 + i);
    store.infoAllSong->dicFriend[more.id] = more;
  }
  store.UpdateNewRankingData(store.infoAllSong->GetAllFriendByList());
  store.AddorUpdateMeScore(9, 0, 2, 0);
  screen->Show(song);
  ASSERT_EQ(screen->listFriendView.size(), 15u);
  for (const auto& row : screen->listFriendView) EXPECT_TRUE(row.object->activeSelf());
  EXPECT_EQ(screen->listFriendView[14].rank->text(), "15");
  EXPECT_TRUE(screen->drag->scrollEnabled);
  // Enabled scrolling alone would not move anything, so the list must also have a distance to
  // travel between its two limits.
  EXPECT_GT(screen->drag->maxOffset() - screen->drag->minOffset(), 0.0f);
  // Back to a short list (a new store, as a friends answer makes): the extra rows hide, the
  // list stops dragging.
  store.infoAllSong.emplace();
  store.infoAllSong->dicFriend["f"] = f;
  store.UpdateNewRankingData(store.infoAllSong->GetAllFriendByList());
  store.AddorUpdateMeScore(9, 0, 2, 0);
  screen->Show(song);
  // Row 14 can still be indexed: rows added for a long list are kept and switched off, not
  // removed.
  EXPECT_FALSE(screen->listFriendView[14].object->activeSelf());
  EXPECT_FALSE(screen->drag->scrollEnabled);
}

}  // namespace
