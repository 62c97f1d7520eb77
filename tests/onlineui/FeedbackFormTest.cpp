// The feedback and song-request forms through the hooks the game sets at start-up (no stand-in
// hook): the form's object goes to the game-server client, talking to a loopback stand-in of the
// server and (where scripts/test.d/server.sh started it) to the local game server, and the form
// closes only when the server stored it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "host/core/Log.hpp"
#include "host/net/HttpClient.hpp"
#include "host/ui/TextInput.hpp"
#include "menus/screens/FeedbackPopupController.hpp"
#include "menus/screens/SettingSceneController.hpp"
#include "online/ParseClient.hpp"
#include "onlineui/OnlineGameServer.hpp"
#include "onlineui/OnlineScenes.hpp"
#include "tests/menus/MenuTestSupport.hpp"
#include "tests/online/OnlineTestSupport.hpp"
#include "tests/support/TestWebServer.hpp"
#include "util/DoOnMainThread.hpp"

namespace {

using testing_support::TestWebServer;
using Headers = std::map<std::string, std::string>;
using Answer = TestWebServer::PostAnswer;

// Fixture for both form tests: a menu whose settings screen is open, with a loopback server
// listening. Each test configures ParseClient itself, because the server settings are what the
// cases vary.
class FeedbackFormTest : public menus_test::MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    DoOnMainThread::Ensure();
    RegisterOnlineScenes();
    // The provider is handed a pointer to the fixture's own member, so gameServer has to outlive
    // every screen that submits through it. The tests compare this address before relying on it.
    manager->providers.Set(&gameServer);  // the form's backend as the game wires it
    server = std::make_unique<TestWebServer>(dataDir);
    // Answers the client's user request, so that a form's post does not fail for want of a
    // session. The class routes are left to the tests, which decide how the form's object is
    // answered.
    server->OnPost("/parse/users", [](const std::string&, const Headers&) {
      return Answer{201, R"({"objectId":"u1","sessionToken":"r:t"})"};
    });
    manager->LoadMenuFirst();
    settings = OpenScreen<SettingSceneController>(Scenes::SettingUI);
    ASSERT_NE(settings, nullptr);
  }
  void TearDown() override {
    // Process-wide state is reset while the loopback server still exists, and the server goes
    // before the base fixture takes down the data directory it was given.
    host::ResetProcessState();
    server.reset();
    MenuTest::TearDown();
  }
  // Gives null when the top scene is not the feedback form, so callers assert on it before using
  // it.
  FeedbackPopupController* Form() {
    return dynamic_cast<FeedbackPopupController*>(host::SceneStack::Instance().Top());
  }
  std::unique_ptr<TestWebServer> server;
  SettingSceneController* settings = nullptr;
  OnlineGameServer gameServer;
};

TEST_F(FeedbackFormTest, TheFormsSaveTheirObjectOnTheServerAndCloseOnlyWhenStored) {
  ASSERT_EQ(&manager->providers.gameServer(), &gameServer) << "start-up wires the forms' backend";
  struct Case {
    const char* what;
    bool server;  // a game server is configured
    int status;   // what the server answers the form's object
    bool stored;
  };
  // The 201 in the last row is never sent: without a configured server no request arrives, which
  // the received count of 0 checks.
  const Case cases[] = {
      {"stored", true, 201, true},
      {"refused by the server", true, 500, false},
      {"no game server set", false, 201, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, nlohmann::json> received;
    for (const char* cls : {"UserFeedback", "SongRequest"}) {
      // Registered anew for each case, because the handler writes into this case's map by
      // reference and carries its status by value.
      server->OnPost(std::string("/parse/classes/") + cls,
                     [&received, cls, status = c.status](const std::string& body, const Headers&) {
                       // With exceptions turned off, a malformed body becomes a discarded value
                       // instead of throwing inside the server's handler.
                       received[cls] = nlohmann::json::parse(body, nullptr, false);
                       return Answer{status, status == 201 ? R"({"objectId":"f1"})"
                                                           : R"({"code":1,"error":"broken"})"};
                     });
    }
    // "parse" is appended without a slash, so BaseUrl() has to end in one for the paths to match
    // "/parse/classes/...". Default settings stand for no server.
    ParseClient::Instance().Configure(
        c.server ? ServerSettings{server->BaseUrl() + "parse", "app", "key", 5} : ServerSettings{});
    for (host::Button* button : {settings->feedbackButton, settings->requestButton}) {
      const std::string cls = button == settings->feedbackButton ? "UserFeedback" : "SongRequest";
      button->Click();
      Frames(2);
      FeedbackPopupController* form = Form();
      ASSERT_NE(form, nullptr) << cls;
      form->txtMessage->SetValue("More carols please");
      form->btnSubmit->Click();
      if (c.stored) {
        // Once the form closes, its pointer may no longer be valid, so this branch reads only the
        // received object afterwards.
        EXPECT_TRUE(online_test::FramesUntil([] {
          return host::SceneStack::Instance().topScene() == "SettingUI";
        })) << cls
            << ": the form closes once the server stored it";
        // Asserted first because received[cls] would insert a null entry for a missing class, and
        // value() throws on null. The map shows that the class arrived, not how often.
        ASSERT_EQ(received.count(cls), 1u) << cls;
        EXPECT_EQ(received[cls].value("message", ""), "More carols please");
        EXPECT_FALSE(received[cls].value("deviceID", "").empty());
      } else {
        // A form that failed to send stays open, so the pointer may be read here and in the checks
        // below. The button must be usable again so the player can retry.
        EXPECT_TRUE(online_test::FramesUntil([form] {
          return form->shown == FeedbackPopupController::Notice::NotSent;
        })) << cls
            << ": the form says it was not sent";
        EXPECT_EQ(host::SceneStack::Instance().topScene(), "FeedbackPopup") << cls;
        EXPECT_EQ(form->txtMessage->value(), "More carols please") << cls << ": the text stays";
        EXPECT_FALSE(form->lastReason.empty()) << cls;
        EXPECT_TRUE(form->btnSubmit->interactable) << cls;
        // A refused object did reach the server (1), while without a server nothing was sent (0).
        // Both end in the same notice.
        EXPECT_EQ(received.count(cls), c.server ? 1u : 0u) << cls;
        // The failed form has to be closed by hand, and given frames to go, before the next button
        // opens its own form over the settings screen.
        form->OnCloseButtonClicked();
        Frames(20);
      }
    }
  }
}

// An unset variable reads as an empty string, since building a std::string from a null pointer is
// undefined. Callers therefore treat unset and empty alike.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The stored rows of a class whose message is `message`, read with the server's master key.
nlohmann::json StoredWith(const std::string& cls, const std::string& message) {
  host::net::RequestOptions options;
  options.timeoutSeconds = 5;
  options.headers = {"X-Parse-Application-Id: " + Env("PARSE_APP_ID"),
                     "X-Parse-Master-Key: " + online_test::ServerSecret("PARSE_MASTER_KEY")};
  std::string escaped;
  // Percent-encodes everything but letters and digits, so {"message":"a b"} becomes
  // %7B%22message%22%3A%22a%20b%22%7D. The unsigned char matters: a negative char would print as
  // more than two hex digits and be cut off by the four-byte buffer.
  for (const unsigned char c : nlohmann::json{{"message", message}}.dump()) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", c);
    escaped += std::isalnum(c) != 0 ? std::string(1, static_cast<char>(c)) : std::string(hex);
  }
  auto read = host::net::HttpClient::Get(Env("PARSE_URL") + "/classes/" + cls + "?where=" + escaped,
                                         options);
  if (!online_test::FramesUntil([&] { return read->isDone(); })) return nlohmann::json::array();
  // An answer without "results" gives null, whose size() is 0, so it fails the caller's check like
  // an empty array.
  return nlohmann::json::parse(read->text(), nullptr, false).value("results", nlohmann::json());
}

// The real server stores both forms, each once, with the installation's device (read back with
// the server's master key).
TEST_F(FeedbackFormTest, LiveServerTheFormsAreStoredOnTheGameServer) {
  if (Env("PARSE_URL").empty() || Env("PARSE_APP_ID").empty() || Env("PARSE_REST_KEY").empty()) {
    GTEST_SKIP() << "no game server: PARSE_URL, PARSE_APP_ID and PARSE_REST_KEY are not set";
  }
  ASSERT_EQ(&manager->providers.gameServer(), &gameServer) << "start-up wires the forms' backend";
  ParseClient::Instance().Configure(
      ServerSettings{Env("PARSE_URL"), Env("PARSE_APP_ID"), Env("PARSE_REST_KEY"), 5});
  // The random number keeps rows of earlier runs from matching, so finding exactly one row means
  // that this run stored it once. Both forms share the text because each is looked up in its own
  // class.
  const std::string message = "Live form " + std::to_string(std::random_device{}());
  for (host::Button* button : {settings->feedbackButton, settings->requestButton}) {
    const std::string cls = button == settings->feedbackButton ? "UserFeedback" : "SongRequest";
    SCOPED_TRACE(cls);
    button->Click();
    Frames(2);
    FeedbackPopupController* form = Form();
    ASSERT_NE(form, nullptr);
    form->txtMessage->SetValue(message);
    form->btnSubmit->Click();
    EXPECT_TRUE(online_test::FramesUntil([] {
      return host::SceneStack::Instance().topScene() == "SettingUI";
    })) << "the form closes once the server stored it";
    // Only the reading back needs the master key. Without it the test still submits both forms and
    // checks that they close.
    if (online_test::ServerSecret("PARSE_MASTER_KEY").empty()) continue;
    const nlohmann::json rows = StoredWith(cls, message);
    // Has to stop the test on a wrong count, because indexing a const JSON array past its end is
    // undefined.
    ASSERT_EQ(rows.size(), 1u) << rows.dump();
    EXPECT_FALSE(rows[0].value("deviceID", "").empty()) << rows.dump();
  }
}

}  // namespace
