// The challenge screen and the daily leaderboard against a loopback stand-in of the server:
// stored and fetched bests on the rows, one reward check a day whose pop-up pays every reward, the
// leaderboard's rows, title and waiting message.
#include <gtest/gtest.h>

#include <any>
#include <map>

#include "host/core/Settings.hpp"
#include "host/input/Input.hpp"
#include "host/physics/Screen.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISystem.hpp"
#include "menus/MessageBoxDataModel.hpp"
#include "online/ChallengeService.hpp"
#include "online/ParseClient.hpp"
#include "onlineui/ChallengeItemView.hpp"
#include "onlineui/ChallengeListSceneController.hpp"
#include "onlineui/ChallengeListView.hpp"
#include "onlineui/DailyLeaderBoardPopup.hpp"
#include "onlineui/OnlineScenes.hpp"
#include "player/FileUtilities.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/Types.hpp"
#include "progression/WeeklyRewardSchedule.hpp"
#include "results/WeeklyReward.hpp"
#include "tests/online/OnlineTestSupport.hpp"
#include "tests/support/HostTest.hpp"
#include "tests/support/TestWebServer.hpp"
#include "util/DoOnMainThread.hpp"

namespace {

using testing_support::TestWebServer;
using Headers = std::map<std::string, std::string>;
using Answer = TestWebServer::PostAnswer;

// The list is shared by the message box, which the scene stack creates, and the tests, which have
// no pointer to that box. It outlives a test, so SetUp empties it.
std::vector<std::string>& Messages() {
  static std::vector<std::string> shown;
  return shown;
}

// Records the message boxes the screen opens.
class RecordingMessageBox : public host::SceneController {
 public:
  // The pointer form of any_cast gives null for another type instead of throwing, so data that is
  // not a message box model is passed over.
  void OnSet(const std::any& data) override {
    if (const auto* box = std::any_cast<MessageBoxDataModel>(&data)) {
      Messages().push_back(box->message);
    }
  }
};

// Fixture with screen, input, UI and scene stack installed, for tests that open real scenes and
// read their labels. The client stays without a server until a test calls Online(), which lets a
// test look at the offline state first.
class ChallengeScreenTest : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host::Screen::SetSize(540, 960);
    host::Input::Install(engine());
    host::UISystem::Install(engine());
    host::SceneStack::Install(engine());
    DoOnMainThread::Ensure();
    RegisterOnlineScenes();
    WeeklyReward::Register();
    PlayerDataService::Instance().Init();
    Messages().clear();
    // Under the message box's scene name the recorder is created, so a test can compare the texts
    // shown without handling a real pop-up.
    host::SceneStack::Instance().Register(GetName(Scenes::MessageBoxPopup), host::SceneKind::Popup,
                                          [](host::GameObject& root) -> host::SceneController* {
                                            return root.AddComponent<RecordingMessageBox>();
                                          });
    server = std::make_unique<TestWebServer>(dataDir);
    server->OnPost("/parse/users", [](const std::string&, const Headers&) {
      return Answer{201, R"({"objectId":"u1","sessionToken":"r:t"})"};
    });
  }
  // The process state goes before the server it may still refer to; the screen size set in SetUp
  // is undone before the base finishes.
  void TearDown() override {
    host::ResetProcessState();
    server.reset();
    host::Screen::Reset();
    HostTest::TearDown();
  }
  void Online() {
    ParseClient::Instance().Configure(ServerSettings{server->BaseUrl() + "parse", "app", "key", 5});
  }
  // The handler keeps its own copies of body and status, since the arguments are gone by the time
  // a request comes. Calling this again for the same function changes its answer from then on.
  void Answering(const std::string& function, std::string body, int status = 200) {
    server->OnPost("/parse/functions/" + function,
                   [body, status](const std::string&, const Headers&) {
                     return Answer{status, body};
                   });
  }
  // Needs the challenge list to be open. An unknown mode gives null, and the callers use the
  // result unchecked, so the name must match a row exactly.
  ChallengeItemView* Row(const std::string& mode) {
    for (ChallengeItemView* row : ChallengeListView::Instance()->listItemData) {
      if (row->Name() == mode) return row;
    }
    return nullptr;
  }
  // Returns void because the ASSERT macros leave a function with a plain return.
  void OpenChallenges() {
    ASSERT_TRUE(host::SceneStack::Instance().ReplaceScreen(GetName(Scenes::ChallengeListUI)));
    Frames(2);
    ASSERT_NE(ChallengeListView::Instance(), nullptr);
  }
  std::unique_ptr<TestWebServer> server;
};

// The same open screen is looked at twice: first with no server, where a stored 0 shows as a text
// and not as a number, then after Initialize() has fetched new values.
TEST_F(ChallengeScreenTest, RowsShowTheStoredBestsOfflineAndTheServersOnceTheyArrive) {
  ChallengeBestScore mine;
  mine.skilled = 55;
  ChallengeService::StoreMyScore(mine);
  OpenChallenges();  // no server: the stored values, and the texts for "0"
  EXPECT_EQ(Row("skilled")->youBest->text(), "55");
  EXPECT_EQ(Row("beginner")->youBest->text(), "Play to set your best!");
  EXPECT_EQ(Row("master")->worldBest->text(), "No score yet");
  Frames(5);
  EXPECT_EQ(server->TotalRequests(), 0);

  Online();
  Answering("GetMyScore", R"({"result":{"beginner":12,"skilled":"56","master":0}})");
  Answering("GetWordBestScore",
            R"({"result":{"beginner":[{"score":900}],"skilled":[{"score":1200}]}})");
  Answering("CheckReward", R"({"result":[]})");
  // Takes away any mark saying that today's reward check was done, so that Initialize() may make
  // one now.
  host::Settings::DeleteKey(WeeklyRewardSchedule::kCheckRewardKey);
  ChallengeListView::Instance()->Initialize();
  // The world's bests and the player's own come in separate answers whose order is not fixed, so
  // each is waited for.
  ASSERT_TRUE(
      online_test::FramesUntil([&] { return Row("skilled")->worldBest->text() == "1200"; }));
  ASSERT_TRUE(online_test::FramesUntil([&] { return Row("skilled")->youBest->text() == "56"; }));
  EXPECT_EQ(Row("beginner")->youBest->text(), "12");
  EXPECT_EQ(Row("beginner")->worldBest->text(), "900");
  EXPECT_EQ(Row("master")->worldBest->text(), "No score yet");
  // The server's 56, sent as text, beats the stored 55 and replaces it in the store too, not just
  // on the row.
  EXPECT_EQ(ChallengeService::StoredMyScore().skilled, 56);
  EXPECT_EQ(ChallengeService::StoredWorldScore().beginner, 900);
}

TEST_F(ChallengeScreenTest, TheRewardCheckRunsOnceADayAndOnePopUpPaysEveryRewardInOrder) {
  Online();
  std::vector<std::string> acked;
  server->OnPost("/parse/functions/AckReward", [&acked](const std::string& body, const Headers&) {
    acked.push_back(body);
    return Answer{200, R"({"result":{"acked":1}})"};
  });
  Answering("GetMyScore", R"({"result":{}})");
  Answering("GetWordBestScore", R"({"result":{}})");
  // Three elements of which two can be paid: master gives no reward, and skilled's amount is text
  // and must still be read as 300.
  Answering(
      "CheckReward",
      R"({"result":[{"challengeType":"beginner","ruby":500,"rewardId":"r-b"},{"challengeType":"master","ruby":9,"rewardId":"r-m"},{"challengeType":"skilled","ruby":"300","rewardId":"r-s"}]})");
  // Read before the screen opens, so the later checks measure payments alone: 500 after the first
  // reward, 800 after both.
  const std::int32_t before = PlayerDataService::Instance().GetRuby();
  OpenChallenges();
  auto& stack = host::SceneStack::Instance();
  ASSERT_TRUE(online_test::FramesUntil([&] { return stack.IsOpen("WeeklyReward"); }));
  auto* popup = dynamic_cast<WeeklyReward*>(stack.Find("WeeklyReward"));
  ASSERT_NE(popup, nullptr);
  // The master element makes none; the first shown is the answer's first.
  EXPECT_EQ(popup->pendingCount(), 2u);
  EXPECT_EQ(popup->rewardRuby, 500);
  EXPECT_EQ(popup->type, WeeklyRewardType::beginner);

  // The back key pays as Collect does, and the second reward follows in the same pop-up.
  host::Input::InjectKey(host::Key::Escape, true);
  Frames(1);
  host::Input::InjectKey(host::Key::Escape, false);
  Frames(1);
  EXPECT_EQ(PlayerDataService::Instance().GetRuby(), before + 500);
  ASSERT_TRUE(stack.IsOpen("WeeklyReward"));
  EXPECT_EQ(popup->rewardRuby, 300);
  EXPECT_EQ(popup->type, WeeklyRewardType::skilled);
  popup->collectButton->Click();
  popup->collectButton->Click();  // a second press of the last reward pays nothing
  EXPECT_EQ(PlayerDataService::Instance().GetRuby(), before + 800);
  EXPECT_FALSE(stack.IsOpen("WeeklyReward"));

  // Each payment told to the server with its own id, and nothing else.
  ASSERT_TRUE(online_test::FramesUntil([&] { return acked.size() == 2; }));
  EXPECT_NE(acked[0].find(R"("reward_ids":["r-b"])"), std::string::npos) << acked[0];
  EXPECT_NE(acked[1].find(R"("reward_ids":["r-s"])"), std::string::npos) << acked[1];
  EXPECT_NE(acked[0].find("\"device_id\""), std::string::npos) << acked[0];
  // A payment stays in the journal until the server has acknowledged it, so an empty journal means
  // that nothing is left to settle.
  EXPECT_TRUE(online_test::FramesUntil([] {
    return WeeklyRewardSchedule::LoadJournal().payments.empty();
  })) << "acknowledged: settled";
  EXPECT_EQ(server->RequestCount("/parse/functions/CheckReward"), 1);

  // The screen opened again the same UTC day: no second check.
  ChallengeListView::Instance()->Initialize();
  // The second GetMyScore request shows that Initialize() has got as far as its requests; without
  // this wait the unchanged CheckReward count could simply be too early.
  ASSERT_TRUE(online_test::FramesUntil(
      [&] { return server->RequestCount("/parse/functions/GetMyScore") == 2; }));
  Frames(5);
  EXPECT_EQ(server->RequestCount("/parse/functions/CheckReward"), 1);
}

// A stop between a payment and the server's acknowledgement: the journal says which payments
// reached the profile. The server offers both again; the paid one is acknowledged, not paid
// again, and the one whose payment was lost is paid.
TEST_F(ChallengeScreenTest, ARewardPaidBeforeAStopIsAcknowledgedNotPaidAgain) {
  Online();
  std::vector<std::string> acked;
  server->OnPost("/parse/functions/AckReward", [&acked](const std::string& body, const Headers&) {
    acked.push_back(body);
    return Answer{200, R"({"result":{"acked":1}})"};
  });
  Answering(
      "CheckReward",
      R"({"result":[{"challengeType":"beginner","ruby":40,"rewardId":"paid"},{"challengeType":"skilled","ruby":100,"rewardId":"lost"}]})");
  PlayerDataModel& record = *PlayerDataService::Instance().GetPlayerData();
  // The earned total before any payment. The journal keeps this figure with each payment, and
  // comparing it with the profile later tells whether that payment arrived.
  const std::int32_t earned = record.rubies_achive;
  // "paid" reached the profile (its earned total grew by 40); "lost" never did.
  DataWeeklyReward paid(WeeklyRewardType::beginner, 40, "paid");
  ASSERT_EQ(WeeklyRewardSchedule::Collect(paid), 40);
  // Writes the profile out, so that the 40 counts as saved when the stop is acted out.
  PlayerDataService::Instance().FlushWrites();
  WeeklyRewardJournal journal = WeeklyRewardSchedule::LoadJournal();
  ASSERT_EQ(journal.payments.size(), 1u);
  EXPECT_EQ(journal.payments[0].rubies_achive, earned);
  // Written by hand, as if the game stopped before paying: the entry begins at earned + 40, and
  // the profile's total is still exactly that, so the 100 was not paid. The entry for "paid"
  // begins at earned, which the profile has since passed by 40.
  journal.payments.push_back({"lost", 100, earned + 40});
  ASSERT_TRUE(FileUtilities::SaveFile(FileUtilities::JSONSerializer::Serialize(journal),
                                      WeeklyRewardSchedule::kJournalName));
  // Taken after the 40 was paid, so the difference below is the lost 100 alone.
  const std::int32_t ruby = PlayerDataService::Instance().GetRuby();

  const std::int64_t day = 638400000000000000;
  // The day is passed in, so the outcome does not depend on the real clock.
  ChallengeListView::CheckReward(day);
  auto& stack = host::SceneStack::Instance();
  ASSERT_TRUE(online_test::FramesUntil([&] { return stack.IsOpen("WeeklyReward"); }));
  auto* popup = dynamic_cast<WeeklyReward*>(stack.Find("WeeklyReward"));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->pendingCount(), 1u);
  EXPECT_EQ(popup->rewardRuby, 100);
  // This acknowledgement comes with the pop-up open and nothing collected yet: it settles the
  // reward already paid, which is not offered to the player.
  ASSERT_TRUE(online_test::FramesUntil([&] { return acked.size() == 1; }));
  EXPECT_NE(acked[0].find(R"("reward_ids":["paid"])"), std::string::npos) << acked[0];
  popup->collectButton->Click();
  EXPECT_EQ(PlayerDataService::Instance().GetRuby(), ruby + 100);
  ASSERT_TRUE(online_test::FramesUntil([&] { return acked.size() == 2; }));
  EXPECT_NE(acked[1].find(R"("reward_ids":["lost"])"), std::string::npos) << acked[1];
  EXPECT_TRUE(online_test::FramesUntil(
      [] { return WeeklyRewardSchedule::LoadJournal().payments.empty(); }));
}

TEST_F(ChallengeScreenTest, AFailedRewardCheckIsNotRepeatedThatDay) {
  Online();
  Answering("CheckReward", R"({"code":141,"error":"down"})", 400);
  const std::int64_t day = 638400000000000000;  // a fixed UTC day
  ChallengeListView::CheckReward(day);
  // Checked with no frame run since the call: the day is marked when the check starts, not when it
  // succeeds, and that is why a failure is not tried again.
  EXPECT_EQ(host::Settings::GetString(WeeklyRewardSchedule::kCheckRewardKey),
            WeeklyRewardSchedule::DateText(day));
  ASSERT_TRUE(
      online_test::FramesUntil([&] { return log.Contains("CheckReward Server error 141: down"); }));
  // 3600 seconds of 10'000'000 ticks each. The fixed time lies at 21:20 of its day, so an hour
  // later is 22:20 and still the same date.
  ChallengeListView::CheckReward(day + 3600LL * 10'000'000);  // an hour later
  Frames(5);
  EXPECT_EQ(server->RequestCount("/parse/functions/CheckReward"), 1);
  EXPECT_FALSE(host::SceneStack::Instance().IsOpen("WeeklyReward"));
}

TEST_F(ChallengeScreenTest, TheDailyLeaderboardShowsRowsTheTitleAndTheWaitingMessage) {
  Online();
  // Chooses the mode the board asks for and names in its title, so it is set before the board
  // opens.
  ChallengeListView::keyChallenge = "skilled";
  Answering(
      "GetChallengeLeader",
      R"({"result":{"skilled":[{"fbUsername":"Mira","score":900},{"fbUsername":"","score":"800"}]}})");
  ASSERT_TRUE(host::SceneStack::Instance().ReplaceScreen(GetName(Scenes::DailyLeaderBoard)));
  auto* board = dynamic_cast<DailyLeaderBoardPopup*>(
      host::SceneStack::Instance().Find(GetName(Scenes::DailyLeaderBoard)));
  ASSERT_NE(board, nullptr);
  // The first row turning active is the sign that the answer has arrived and the rows are filled.
  ASSERT_TRUE(online_test::FramesUntil([&] { return board->rows[0].object->activeSelf(); }));
  EXPECT_EQ(board->title->text(), "SKILLED");  // no "leftDay": the default title stays
  EXPECT_EQ(board->rows[0].name->text(), "Mira");
  EXPECT_EQ(board->rows[0].score->text(), "900");
  // An empty name is shown as a placeholder, and a score sent as text looks the same as one sent
  // as a number.
  EXPECT_EQ(board->rows[1].name->text(), "Unknown");
  EXPECT_EQ(board->rows[1].score->text(), "800");
  EXPECT_FALSE(board->rows[2].object->activeSelf());
  EXPECT_FALSE(board->loading->activeSelf());
  EXPECT_FALSE(board->waiting->activeSelf());

  // Of "4-7" the title takes the number before the dash as the days left. The entries already
  // loaded are passed again, so the title is what changes.
  board->ShowLeaders("4-7", board->m_topUser);
  EXPECT_EQ(board->title->text(), "SKILLED - Ends in 4 days");

  // An empty week, then a failed call: the waiting message, no rows.
  Answering("GetChallengeLeader", R"({"result":{"leftDay":"1-2","skilled":[]}})");
  board->OnShown();
  ASSERT_TRUE(online_test::FramesUntil([&] { return board->waiting->activeSelf(); }));
  EXPECT_FALSE(board->rows[0].object->activeSelf());
  Answering("GetChallengeLeader", R"({"code":141,"error":"down"})", 400);
  board->OnShown();
  // No frame has run yet, so this shows that OnShown() hides the old message at once. Without
  // that, the next wait would end on the message of the empty week and prove nothing about the
  // failed call.
  EXPECT_FALSE(board->waiting->activeSelf());
  ASSERT_TRUE(online_test::FramesUntil([&] { return board->waiting->activeSelf(); }));
  EXPECT_TRUE(log.Contains("AddScore error"));
}

// Just one of the two error codes means that the device was taken: 119 brings the message, 155
// only the log line. In both cases the stored best stays on its row.
TEST_F(ChallengeScreenTest, ADeviceTakenByAnotherInstallationIsSaidOnceAndTheBestsStay) {
  ChallengeBestScore mine;
  mine.skilled = 55;
  ChallengeService::StoreMyScore(mine);
  Online();
  Answering("GetWordBestScore", R"({"result":{}})");
  Answering("CheckReward", R"({"result":[]})");
  struct Case {
    int code;
    bool said;
  };
  for (const Case& c : {Case{155, false}, Case{119, true}}) {
    Messages().clear();
    // The flag sits in the service and lasts from one case to the next. Left set, it could keep
    // the message of the following case from being shown.
    ChallengeService::Instance().deviceTakenElsewhere = false;
    Answering("GetMyScore", R"({"code":)" + std::to_string(c.code) + R"(,"error":"no"})", 400);
    const std::string refused = "GetMyScore error Server error " + std::to_string(c.code);
    // The counts below start from here, so the first refusal makes 1 and the repeated request 2.
    log.Clear();
    OpenChallenges();
    ASSERT_TRUE(online_test::FramesUntil([&] { return log.Count(refused) == 1; })) << c.code;
    // The refusal is logged before the box is sure to be open, so a few frames give it time to
    // appear.
    Frames(3);
    // A second answer on the same visit says nothing more.
    ChallengeListView::Instance()->GetMyScore();
    ASSERT_TRUE(online_test::FramesUntil([&] { return log.Count(refused) == 2; })) << c.code;
    Frames(3);
    // The whole list is compared, so a message said twice fails the test just as a missing one
    // does.
    EXPECT_EQ(Messages(), c.said ? std::vector<std::string>{ChallengeService::kDeviceTakenMessage}
                                 : std::vector<std::string>{})
        << c.code;
    EXPECT_EQ(Row("skilled")->youBest->text(), "55") << c.code;
  }
}

}  // namespace
