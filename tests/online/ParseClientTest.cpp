// The game-server client against a loopback stand-in: headers, the one sign-up and its kept
// session, answers with and without error codes, the server being off, stored fallbacks.
#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "host/core/Platform.hpp"
#include "host/core/Settings.hpp"
#include "host/net/HttpClient.hpp"
#include "online/ChallengeService.hpp"
#include "online/GlobalService.hpp"
#include "online/LevelRankingService.hpp"
#include "online/ParseClient.hpp"
#include "player/FileUtilities.hpp"
#include "player/PlayerDataService.hpp"
#include "tests/online/OnlineTestSupport.hpp"
#include "tests/support/HostTest.hpp"
#include "tests/support/TestWebServer.hpp"
#include "util/DoOnMainThread.hpp"

namespace {

using testing_support::TestWebServer;
using Headers = std::map<std::string, std::string>;
using Answer = TestWebServer::PostAnswer;

// Fixture whose server hands out a new token at each sign-up, so a test can tell from the token,
// and from signUps, how often the client signed up. The tests register the function answers they
// need, point the client at the server with Settings() and run frames until the callbacks have
// come, since answers are delivered while frames run.
class ParseClientTest : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // Answers travel back through this main-thread queue, so it has to be there before the first
    // call; the tests that reset the process set it up again for the same reason.
    DoOnMainThread::Ensure();
    server = std::make_unique<TestWebServer>(dataDir);
    server->OnPost("/parse/users", [this](const std::string& body, const Headers& h) {
      ++signUps;
      lastSignUp = body;
      // A sign-up carries no session header, and that holds as well for one that replaces a
      // forgotten session.
      EXPECT_EQ(h.count("x-parse-session-token"), 0u);
      // The count becomes part of the token: the first sign-up gives r:token-1, the second
      // r:token-2.
      return Answer{
          201, R"({"objectId":"u1","sessionToken":"r:token-)" + std::to_string(signUps) + "\"}"};
    });
  }
  // The client's state goes first, while the server still stands, then the server, and the base
  // last, because the server was made with the base's dataDir.
  void TearDown() override {
    host::ResetProcessState();
    server.reset();
    HostTest::TearDown();
  }
  // The base URL is joined to "parse" with nothing between, so it has to end in a slash. The
  // result matches the /parse/ paths the handlers are registered under.
  ServerSettings Settings() const {
    return ServerSettings{server->BaseUrl() + "parse", "app", "rest-key", 5};
  }
  // Turns a call with a callback into a plain one: the callback stores its answer and frames run
  // until it is there. If none comes within the default 15 seconds, the expectation fails and a
  // default CloudAnswer is returned, so the test goes on with its other checks.
  CloudAnswer Call(const std::string& name, nlohmann::json params = nlohmann::json::object()) {
    std::optional<CloudAnswer> got;
    ParseClient::Instance().CallFunction(name, std::move(params),
                                         [&](const CloudAnswer& a) { got = a; });
    EXPECT_TRUE(online_test::FramesUntil([&] { return got.has_value(); }));
    return got.value_or(CloudAnswer{});
  }

  std::unique_ptr<TestWebServer> server;
  int signUps = 0;
  // Raw body of the latest sign-up, kept so that a test can look for the installation's id in it.
  std::string lastSignUp;
};

TEST_F(ParseClientTest, SignsUpOnceSendsTheSessionAndKeysAndKeepsTheTokenEncoded) {
  ParseClient::Instance().Configure(Settings());
  // The server answers the two calls on threads of its own, perhaps at once.
  std::mutex seenLock;
  std::vector<Headers> seen;
  // Echo wraps the request's own body as the result: {"n":1} comes back as {"result":{"n":1}}. A
  // body that was not JSON would make the answer unreadable and fail the ok checks below.
  server->OnPost("/parse/functions/Echo", [&](const std::string& body, const Headers& h) {
    const std::lock_guard<std::mutex> lock(seenLock);
    seen.push_back(h);
    return Answer{200, R"({"result":)" + body + "}"};
  });
  // Two calls before the session exists wait for the one sign-up.
  std::vector<CloudAnswer> answers;
  // The second call is made with no frame run in between, so the first cannot have been answered
  // yet and both depend on the same sign-up.
  ParseClient::Instance().CallFunction("Echo", {{"n", 1}},
                                       [&](const CloudAnswer& a) { answers.push_back(a); });
  ParseClient::Instance().CallFunction("Echo", {{"n", 2}},
                                       [&](const CloudAnswer& a) { answers.push_back(a); });
  // The callbacks run in the frames this thread drives, so answers needs no lock, unlike seen,
  // which the server's threads fill.
  ASSERT_TRUE(online_test::FramesUntil([&] { return answers.size() == 2; }));
  EXPECT_EQ(signUps, 1);
  // The searched text stops right after the id, without its closing quote, so this checks where
  // the id stands in the body and not what follows it.
  EXPECT_NE(lastSignUp.find(R"("anonymous":{"id":")" + ParseClient::InstallationId()),
            std::string::npos);
  for (const auto& a : answers) EXPECT_TRUE(a.ok) << a.error;
  {
    const std::lock_guard<std::mutex> lock(seenLock);
    ASSERT_EQ(seen.size(), 2u);
    for (const auto& h : seen) {
      EXPECT_EQ(h.at("x-parse-application-id"), "app");
      EXPECT_EQ(h.at("x-parse-rest-api-key"), "rest-key");
      EXPECT_EQ(h.at("x-parse-session-token"), "r:token-1");
      EXPECT_EQ(h.at("content-type"), "application/json");
    }
  }
  // The token is kept in the encoded form, never as it is.
  const std::string stored = host::Settings::GetString(ParseClient::kSessionKey);
  EXPECT_EQ(stored.find("r:token-1"), std::string::npos);
  EXPECT_EQ(FileUtilities::DecodeData(stored), "r:token-1");

  // A restart keeps the installation and its session: no second sign-up.
  const std::string installation = ParseClient::InstallationId();
  // The order matters: the settings with the encoded token are written out, then the process
  // restarts, then the queue and the client are set up again as at a first start. The server and
  // signUps belong to the fixture and live through it, so a count still at 1 shows that the stored
  // token was used.
  host::Settings::Save();
  Restart();
  DoOnMainThread::Ensure();
  ParseClient::Instance().Configure(Settings());
  EXPECT_EQ(ParseClient::InstallationId(), installation);
  EXPECT_TRUE(Call("Echo", {{"n", 3}}).ok);
  EXPECT_EQ(signUps, 1);
}

// Checks how an HTTP answer becomes a CloudAnswer. The code is 0 whenever the server sent none, so
// callers must go by ok and not by the code to tell failure from success.
TEST_F(ParseClientTest, ErrorBodiesWithAndWithoutCodesAndBrokenAnswersAreFailures) {
  ParseClient::Instance().Configure(Settings());
  struct Case {
    Answer answer;
    int code;
    std::string error;
  };
  // The error text uses the best the answer offers: code and message, then the message alone, then
  // the HTTP status line when the body is not JSON. Status 200 is not enough for success: the body
  // must also be JSON and hold "result".
  const std::vector<Case> cases = {
      {{400, R"({"code":142,"error":"bad score"})"}, 142, "Server error 142: bad score"},
      {{403, R"({"error":"unauthorized"})"}, 0, "Server error: unauthorized"},
      {{500, "<html>oops</html>"}, 0, "HTTP/1.1 500 Internal Server Error"},
      {{200, "not json"}, 0, "The server's answer is not JSON (status 200)"},
      {{200, R"({"other":1})"}, 0, "The server's answer has no \"result\""},
  };
  // The handler refers to the loop's current case, so the call has to be answered before the loop
  // moves on; Call waits for that.
  for (const Case& c : cases) {
    server->OnPost("/parse/functions/F",
                   [&](const std::string&, const Headers&) { return c.answer; });
    const CloudAnswer a = Call("F");
    EXPECT_FALSE(a.ok) << c.answer.body;
    EXPECT_EQ(a.code, c.code) << c.answer.body;
    EXPECT_EQ(a.error, c.error) << c.answer.body;
  }
  server->OnPost("/parse/functions/F", [](const std::string&, const Headers&) {
    return Answer{200, R"({"result":{"a":[1,2]}})"};
  });
  // The caller gets what stands under "result", already unwrapped: from {"a":[1,2]} the element
  // a[1] is 2.
  const CloudAnswer good = Call("F");
  EXPECT_TRUE(good.ok);
  EXPECT_EQ(good.result["a"][1], 2);
}

// The path is: sign-up, call with r:token-1, refusal with code 209, second sign-up, the same call
// with r:token-2, result 7. The caller sees a single successful answer and nothing of the refusal
// between.
TEST_F(ParseClientTest, AForgottenSessionSignsUpAgainOnceAndResends) {
  ParseClient::Instance().Configure(Settings());
  int calls = 0;
  server->OnPost("/parse/functions/F", [&](const std::string&, const Headers& h) {
    ++calls;
    // Just the first token is refused, so the result 7 can be reached only with a session from a
    // later sign-up.
    if (h.at("x-parse-session-token") == "r:token-1") {
      return Answer{400, R"({"code":209,"error":"Invalid session token"})"};
    }
    return Answer{200, R"({"result":7})"};
  });
  const CloudAnswer a = Call("F");
  EXPECT_TRUE(a.ok) << a.error;
  EXPECT_EQ(a.result, 7);
  // Two of both: one sign-up and one request for each token. A higher count would mean that the
  // client kept on trying.
  EXPECT_EQ(signUps, 2);
  EXPECT_EQ(calls, 2);
}

// A sign-up can succeed by its status, 201, and still bring no usable session: the token is a
// number, empty, null or an object here. The calls waiting for it must then fail with an error
// text instead of going out without a session.
TEST_F(ParseClientTest, ASignUpAnswerWithoutATextSessionFailsTheHeldCallsUnsent) {
  int functionCalls = 0;
  server->OnPost("/parse/functions/F", [&](const std::string&, const Headers&) {
    ++functionCalls;
    return Answer{200, R"({"result":1})"};
  });
  for (const std::string body :
       {R"({"objectId":"u1","sessionToken":7})", R"({"objectId":"u1","sessionToken":""})",
        R"({"objectId":"u1","sessionToken":null})",
        R"({"objectId":"u1","sessionToken":{"t":"r:x"}})"}) {
    // Each body starts from a fresh process, so nothing left from the sign-up before can decide
    // the outcome. The engine is created again before the queue and the client, as frames cannot
    // run without it; the server is the fixture's and stays.
    host::ResetProcessState();
    host::Engine::Create(host::EngineOptions{});
    DoOnMainThread::Ensure();
    server->OnPost("/parse/users", [&](const std::string&, const Headers&) {
      return Answer{201, body};
    });
    ParseClient::Instance().Configure(Settings());
    std::vector<CloudAnswer> answers;
    // Two calls, so that the failure is shown to reach those waiting behind the first as well.
    for (int i = 0; i < 2; ++i) {
      ParseClient::Instance().CallFunction("F", {},
                                           [&](const CloudAnswer& a) { answers.push_back(a); });
    }
    ASSERT_TRUE(online_test::FramesUntil([&] { return answers.size() == 2; })) << body;
    for (const CloudAnswer& a : answers) {
      EXPECT_FALSE(a.ok) << body;
      EXPECT_FALSE(a.error.empty()) << body;
    }
    EXPECT_FALSE(ParseClient::Instance().HasSession()) << body;
  }
  // Counted over all four bodies: of eight calls made, none reached the function.
  EXPECT_EQ(functionCalls, 0);
}

// The first half merges the bests mode by mode, the higher value winning: beginner 89 against 0
// stays 89, skilled 10 against 40 becomes 40, and master takes the server's 5. The second half
// checks what AckReward sends and how it reads the answers.
TEST_F(ParseClientTest, TheServersBestNeverLowersTheDevicesAndRewardsAreAcknowledgedById) {
  ParseClient::Instance().Configure(Settings());
  ChallengeBestScore held;
  held.beginner = 89;  // made offline
  held.skilled = 10;
  ChallengeService::StoreMyScore(held);
  server->OnPost("/parse/functions/GetMyScore", [](const std::string&, const Headers&) {
    return Answer{200, R"({"result":{"beginner":0,"skilled":40,"master":5}})"};
  });
  std::optional<ChallengeBestScore> shown;
  ChallengeService::Instance().GetMyScore([&](const ChallengeBestScore& s, bool) { shown = s; });
  ASSERT_TRUE(online_test::FramesUntil([&] { return shown.has_value(); }));
  EXPECT_EQ(shown->beginner, 89);
  EXPECT_EQ(shown->skilled, 40);
  EXPECT_EQ(shown->master, 5);
  // The stored copy is checked too: a lower value from the server must not replace the score made
  // offline there either.
  EXPECT_EQ(ChallengeService::StoredMyScore().beginner, 89);

  std::string sent;
  // The handler reads this variable when a request arrives, so the loop below changes the answer
  // without registering a new handler.
  std::string answer = R"({"result":{"acked":2}})";
  server->OnPost("/parse/functions/AckReward", [&](const std::string& body, const Headers&) {
    sent = body;
    return Answer{200, answer};
  });
  struct Case {
    std::string answer;
    std::optional<int> acked;
  };
  // A count of 0 is a real answer and differs from nullopt, which stands for no usable count: the
  // field missing, given as text, or an error in its place.
  for (const Case& c : std::vector<Case>{{R"({"result":{"acked":2}})", 2},
                                         {R"({"result":{"acked":0}})", 0},
                                         {R"({"result":{}})", std::nullopt},
                                         {R"({"result":{"acked":"2"}})", std::nullopt},
                                         {R"({"code":119,"error":"not yours"})", std::nullopt}}) {
    answer = c.answer;
    // The callback may bring nullopt, which is also what got starts with, so this flag is what
    // tells an empty answer from none so far.
    bool called = false;
    std::optional<int> got;
    ChallengeService::Instance().AckReward({"abc", "def"}, [&](std::optional<int> n) {
      called = true;
      got = n;
    });
    ASSERT_TRUE(online_test::FramesUntil([&] { return called; })) << c.answer;
    EXPECT_EQ(got, c.acked) << c.answer;
  }
  // This is the body of the last round; the ids were the same in all of them. The device's id and
  // its proof go along with the reward ids.
  const auto params = nlohmann::json::parse(sent);
  EXPECT_EQ(params["reward_ids"], nlohmann::json::array({"abc", "def"}));
  EXPECT_EQ(params["device_id"], host::Platform::DeviceUniqueId());
  EXPECT_EQ(params["device_proof"], host::Platform::DeviceSecret());
}

// A score is held for later if its run was started on the server but the post failed. The test
// switches between the real server and an unreachable one to make such runs, then follows the held
// score until it is dropped.
TEST_F(ParseClientTest, ARunsBestThatDidNotReachTheServerIsPostedWhenItAnswersAgain) {
  ParseClient::Instance().Configure(Settings());
  // The AddScore handler fills posts on the server's side while the test reads it, so both take
  // this lock.
  std::mutex lock;
  std::vector<nlohmann::json> posts;
  Answer addScoreAnswer{200, R"({"result":null})"};
  server->OnPost("/parse/functions/GetTotalUser", [](const std::string&, const Headers&) {
    return Answer{200, R"({"result":3})"};
  });
  server->OnPost("/parse/functions/GetMyScore", [](const std::string&, const Headers&) {
    return Answer{200, R"({"result":{"beginner":0,"skilled":0,"master":0}})"};
  });
  server->OnPost("/parse/functions/AddScore", [&](const std::string& body, const Headers&) {
    const std::lock_guard<std::mutex> hold(lock);
    posts.push_back(nlohmann::json::parse(body));
    return addScoreAnswer;
  });
  ChallengeService& challenge = ChallengeService::Instance();
  // Port 1 of the loopback is not expected to have a listener, so calls made with these settings
  // fail; the limit of 2 bounds the wait.
  const ServerSettings gone{"http://127.0.0.1:1/parse", "app", "rest-key", 2};
  // Waits for the callback whatever it reports. The outcome shows in StoredPending(), which the
  // test reads afterwards.
  auto post = [&](const std::string& mode, std::int32_t score) {
    std::optional<bool> ok;
    challenge.PostScore(mode, score, [&](bool b) { ok = b; });
    EXPECT_TRUE(online_test::FramesUntil([&] { return ok.has_value(); }));
  };
  // Asking for the user total is what marks a run of the mode as started: skilled and beginner go
  // through here before their scores and are held, master does not and stays at 0.
  auto start = [&](const std::string& mode) {
    std::optional<std::int64_t> n;
    challenge.GetTotalUser(mode, [&](std::int64_t v) { n = v; });
    EXPECT_TRUE(online_test::FramesUntil([&] { return n.has_value(); }));
  };
  // A successful GetMyScore answer is what sets off the posting of held scores. That post is a
  // request of its own, so the test waits for it separately.
  auto reconnect = [&] {
    ParseClient::Instance().Configure(Settings());
    std::optional<bool> answered;
    challenge.GetMyScore([&](const ChallengeBestScore&, bool ok) { answered = ok; });
    EXPECT_TRUE(online_test::FramesUntil([&] { return answered.has_value(); }));
    EXPECT_TRUE(*answered);
  };

  // Two skilled runs started online end offline: the higher is held.
  start("skilled");
  ParseClient::Instance().Configure(gone);
  post("skilled", 70);
  ParseClient::Instance().Configure(Settings());
  start("skilled");
  ParseClient::Instance().Configure(gone);
  post("skilled", 50);
  // A master run started offline has no run on the server: nothing is held for it.
  post("master", 900);
  // Of 70 and then 50 the higher stays, so a weaker later run does not replace the held best.
  EXPECT_EQ(ChallengeService::StoredPending().skilled, 70);
  EXPECT_EQ(ChallengeService::StoredPending().master, 0);

  // Back online: the held best goes once the server answers, and is then dropped.
  reconnect();
  ASSERT_TRUE(online_test::FramesUntil([&] {
    const std::lock_guard<std::mutex> hold(lock);
    return !posts.empty();
  }));
  // The server has the post before the client has its answer, and the held score is cleared on
  // that answer, so this needs a wait of its own.
  EXPECT_TRUE(
      online_test::FramesUntil([&] { return ChallengeService::StoredPending().skilled == 0; }));
  {
    const std::lock_guard<std::mutex> hold(lock);
    // One post for the two failed runs: the 50 was never held, and master's 0 is not sent.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]["challengeType"], "skilled");
    EXPECT_EQ(posts[0]["score"], 70);
    EXPECT_EQ(posts[0]["device_id"], host::Platform::DeviceUniqueId());
  }

  // A held best the server refuses (its run is gone) is dropped too; the device keeps it.
  start("beginner");
  ParseClient::Instance().Configure(gone);
  post("beginner", 40);
  EXPECT_EQ(ChallengeService::StoredPending().beginner, 40);
  addScoreAnswer = {400, R"({"code":101,"error":"No challenge run of this mode was started"})"};
  reconnect();
  ASSERT_TRUE(
      online_test::FramesUntil([&] { return ChallengeService::StoredPending().beginner == 0; }));
  const std::lock_guard<std::mutex> hold(lock);
  // The skilled 70 and the beginner 40, one post each: neither the accepted nor the refused score
  // was sent a second time.
  EXPECT_EQ(posts.size(), 2u);
}

// Follows the server's time from a ranking answer into GlobalService and on into the player's
// record, where it marks the record for saving on the device but not for syncing.
TEST_F(ParseClientTest, TheServersTimeOfARankingAnswerIsKeptAndStampsThePlayerRecord) {
  PlayerDataService::Instance().Init();
  PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  ASSERT_NE(player, nullptr);
  ParseClient::Instance().Configure(Settings());
  GlobalService& global = *GlobalService::Instance();
  // No time (0 or less) changes nothing.
  for (const std::int64_t ms : {std::int64_t{0}, std::int64_t{-5}}) {
    player->is_need_save = false;
    // A marker value: a usable time resets this counter to 0, as checked further down, so a 7
    // still standing shows that the call did nothing.
    global.countPerSecond = 7;
    global.SaveCurrentTimeServer(ms);
    EXPECT_EQ(global.lastServerTimeMs, 0) << ms;
    EXPECT_EQ(global.countPerSecond, 7) << ms;
    EXPECT_FALSE(player->is_need_save) << ms;
  }
  server->OnPost("/parse/functions/GetGlobalRanking", [](const std::string&, const Headers&) {
    return Answer{200, R"({"result":{"data":[],"extra":"","index_me":0,"result_code":1,)"
                       R"("server_time":1767225600000}})"};
  });
  // Flags and stamp are cleared first, so the checks after the answer can pass only through what
  // the answer changed.
  player->is_need_save = false;
  player->is_need_sync = false;
  player->SyncLocalData().current_game_time = 0;
  bool called = false;
  LevelRankingService::Instance().GetGlobalRankingData(
      true, 10, 0, [&](const GlobalRankingData*) { called = true; });
  ASSERT_TRUE(online_test::FramesUntil([&] { return called; }));
  EXPECT_EQ(global.lastServerTimeMs, 1767225600000);
  EXPECT_EQ(global.countPerSecond, 0);
  // At least and not equal, which leaves room for the clock to run on between the answer and the
  // stamp.
  EXPECT_GE(player->SyncLocalData().current_game_time, global.lastServerTimeAtTicks);
  EXPECT_GT(player->SyncLocalData().current_game_time, SyncLocalData::kEarliestGameTime);
  EXPECT_TRUE(player->is_need_save);
  EXPECT_FALSE(player->is_need_sync) << "saved on the device only";
  // The routine stamp takes the game's clock with no answer at all.
  player->SyncLocalData().current_game_time = 0;
  global.RoutineSaveCurrentTime();
  EXPECT_GT(player->SyncLocalData().current_game_time, SyncLocalData::kEarliestGameTime);
}

TEST_F(ParseClientTest, ASlowServerEndsInTheTimeLimit) {
  auto settings = Settings();
  // Down from the fixture's 5, to keep the test short. The time measured below covers the sign-up
  // as well as the call, hence a bound well above one second.
  settings.timeoutSeconds = 1;
  ParseClient::Instance().Configure(settings);
  server->OnPost("/parse/functions/Slow", [](const std::string&, const Headers&) {
    return Answer{0, ""};
  });
  const auto start = std::chrono::steady_clock::now();
  const CloudAnswer a = Call("Slow");
  EXPECT_FALSE(a.ok);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// Default settings name no server. The services must then answer from what is stored, through the
// same callbacks as online, and without even a sign-up request.
TEST_F(ParseClientTest, WithoutAServerNothingIsSentAndTheStoredAnswersAreShown) {
  GlobalService::Instance()->Initial(ServerSettings{});
  EXPECT_FALSE(GlobalService::IsOnline());
  ChallengeBestScore mine;
  mine.skilled = 321;
  ChallengeService::StoreMyScore(mine);
  GlobalRankingData stored;
  stored.data.push_back(GlobalRankingPlayer{3, 30004, 3, 4, "fb1", "Ann"});
  // Puts a ranking where the service looks for its stored one, in the serialized form it reads.
  host::Settings::SetString(LevelRankingService::kGlobalRankingKey,
                            JsonSerializer::Serialize(stored));

  std::optional<ChallengeBestScore> shown;
  // Starts as true, so the false checked below can come only from the callback.
  bool answered = true;
  ChallengeService::Instance().GetMyScore([&](const ChallengeBestScore& s, bool ok) {
    shown = s;
    answered = ok;
  });
  int rankingCalls = 0;
  const GlobalRankingData* ranking = nullptr;
  LevelRankingService::Instance().GetGlobalRankingData(false, 50, 0,
                                                       [&](const GlobalRankingData* d) {
                                                         ++rankingCalls;
                                                         ranking = d;
                                                       });
  ASSERT_TRUE(online_test::FramesUntil([&] { return shown && rankingCalls > 0; }));
  EXPECT_FALSE(answered);
  EXPECT_EQ(shown->skilled, 321);
  ASSERT_NE(ranking, nullptr);
  EXPECT_EQ(ranking->data.at(0).user_name, "Ann");
  // A few more frames give a second, unwanted callback the chance to show itself.
  Frames(3);
  EXPECT_EQ(rankingCalls, 1);
  // Checked at both ends: the server saw no request and the client counted none sent.
  EXPECT_EQ(server->TotalRequests(), 0);
  EXPECT_EQ(ParseClient::Instance().SentCount(), 0);
}

TEST_F(ParseClientTest, AFailedRankingWithNothingStoredCallsBackOnceWithNothing) {
  ParseClient::Instance().Configure(Settings());
  server->OnPost("/parse/functions/GetGlobalRanking", [](const std::string&, const Headers&) {
    return Answer{500, R"({"code":1,"error":"down"})"};
  });
  int calls = 0;
  // A marker that is not null and is never dereferenced. It shows that the callback really passed
  // null, which a null start value could not.
  const GlobalRankingData* got = reinterpret_cast<const GlobalRankingData*>(1);
  LevelRankingService::Instance().GetGlobalRankingData(true, 50, 0,
                                                       [&](const GlobalRankingData* d) {
                                                         ++calls;
                                                         got = d;
                                                       });
  ASSERT_TRUE(online_test::FramesUntil([&] { return calls > 0; }));
  Frames(3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got, nullptr);
  // The text has to match the logged line letter for letter, its spelling included.
  EXPECT_TRUE(log.Contains("GetGlobalRankingData: Result PARSE failted"));
}

// Needs no engine or server: the decoding works on parsed JSON alone.
TEST(ChallengeAnswersTest, ScoresAndLeadersDecodeByTheirRules) {
  ChallengeBestScore s;
  s.master = 9;
  // With false, each mode holds its score directly, as a number or as numeric text: 12 and "34"
  // are taken, "x" is not, and the unknown key is passed over without failing the whole.
  EXPECT_TRUE(ChallengeService::ApplyScores(
      nlohmann::json::parse(R"({"beginner":12,"skilled":"34","master":"x","other":5})"), false, s));
  EXPECT_EQ(s.beginner, 12);
  EXPECT_EQ(s.skilled, 34);
  EXPECT_EQ(s.master, 9);  // a damaged value keeps the old one
  ChallengeBestScore w;
  // With true, each mode holds a list and the score is read from its first entry. An empty list,
  // or an entry without a score, leaves the value as it was, here 0.
  EXPECT_TRUE(ChallengeService::ApplyScores(
      nlohmann::json::parse(R"({"beginner":[{"score":50}],"skilled":[],"master":[{"name":1}]})"),
      true, w));
  EXPECT_EQ(w.beginner, 50);
  EXPECT_EQ(w.skilled, 0);
  // Damaged fields still return true; false is for an answer that is not an object at all.
  EXPECT_FALSE(ChallengeService::ApplyScores(nlohmann::json::array(), true, w));
  // Numbers beyond a score's range (found by the fuzzer) are damaged values, never cast.
  ChallengeBestScore big;
  big.beginner = 7;
  big.skilled = 8;
  // In C++, converting a floating value that does not fit the integer type is undefined, so the
  // range has to be checked before the conversion. The old 7 and 8 stay.
  EXPECT_TRUE(ChallengeService::ApplyScores(
      nlohmann::json::parse(R"({"beginner":[{"score":5.5e49}],"skilled":[{"score":-1e300}]})"),
      true, big));
  EXPECT_EQ(big.beginner, 7);
  EXPECT_EQ(big.skilled, 8);

  EXPECT_EQ(s.GetBestScoreByType(0), s.master);  // normal mode reads the master score
  // A new best must be strictly higher: with beginner at 12, a 13 counts and another 12 does not.
  EXPECT_TRUE(s.IsNewBestScore(1, 13));
  EXPECT_FALSE(s.IsNewBestScore(1, 12));

  const auto leaders = ChallengeService::DecodeLeaders(
      nlohmann::json::parse(
          R"({"leftDay":"3-5","skilled":[{"fbUsername":"A","score":"70"},{"score":60,"fbAvatar":"http://x/a.png"}]})"),
      "skilled");
  ASSERT_TRUE(leaders);
  EXPECT_EQ(leaders->leftDay, "3-5");
  ASSERT_EQ(leaders->entries.size(), 2u);
  EXPECT_EQ(leaders->entries[0].userName, "A");
  EXPECT_EQ(leaders->entries[0].score, 70);
  EXPECT_EQ(leaders->entries[1].userName, "");
  EXPECT_EQ(leaders->entries[1].linlAvatar, "http://x/a.png");
  // An empty list means no leaders at all, even with "leftDay" present, while a missing "leftDay"
  // below just gives an empty text.
  EXPECT_FALSE(ChallengeService::DecodeLeaders(
      nlohmann::json::parse(R"({"leftDay":"1-2","skilled":[]})"), "skilled"));
  const auto noDay = ChallengeService::DecodeLeaders(
      nlohmann::json::parse(R"({"master":[{"score":1}]})"), "master");
  ASSERT_TRUE(noDay);
  EXPECT_EQ(noDay->leftDay, "");
}

}  // namespace

namespace {

class GlobalServiceClockTest : public testing_support::HostTest {};

// Results are in ticks of 100 nanoseconds, ten million to a second, and the stored zone is in
// seconds: time 0 with zone 3600 gives kEpoch plus 3600 times 10'000'000.
TEST_F(GlobalServiceClockTest, UnixTimesAreShiftedByTheStoredZoneAndAFailedLoginIsAnnounced) {
  host::Settings::SetInt("time_zone", 3600);
  constexpr std::int64_t kEpoch = 621355968000000000;
  EXPECT_EQ(GlobalService::UnixTimeToDateTime(0), kEpoch + 3600LL * 10'000'000);
  // The input is in milliseconds and the part below a second is dropped: 1999 counts as 1 second,
  // and with the zone's 3600 that makes 3601.
  EXPECT_EQ(GlobalService::UnixTimeToDateTime(1999), kEpoch + 3601LL * 10'000'000);

  bool called = false;
  // No frame runs before the check, so the callback has to come during the call itself.
  GlobalService::Instance()->ProcessLoginAsFacebookUser([&](bool ok) { called = ok; });
  EXPECT_TRUE(called);
  // The successful login goes first because the log is not cleared in between; after the failed
  // one its text would be there already.
  GlobalService::Instance()->OnFBLoggedIn(1);
  EXPECT_FALSE(log.Contains("Log in facebook failed"));
  GlobalService::Instance()->OnFBLoggedIn(0);
  EXPECT_TRUE(log.Contains("Log in facebook failed"));
}

}  // namespace
