// Downloads against the loopback test server and local folders: bodies, errors, limits, rules.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "host/core/AtomicFile.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Singleton.hpp"
#include "host/net/HttpClient.hpp"
#include "host/net/UrlPolicy.hpp"
#include "tests/support/HostTest.hpp"
#include "tests/support/TestWebServer.hpp"

namespace fs = std::filesystem;
using host::net::HttpClient;
using host::net::RequestOptions;
namespace UrlPolicy = host::net::UrlPolicy;
using host::net::WebRequest;
using testing_support::TestWebServer;

namespace {

// Polls until the request is done; false after `limit` (every wait in these tests is bounded).
bool WaitDone(const WebRequest& request,
              std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // Done is tested before the time, so a request that has finished counts even when the limit has
  // just passed.
  while (!request.isDone()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Byte i is (i * 131 + 7) % 251, so the bytes begin 7, 138, 18. As 251 is prime, the sequence runs
// through 251 different values before it repeats, and a piece lost or shifted shows up unless it
// is a multiple of 251 long. Zero bytes occur too, so bodies are tested as binary data.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + 7) % 251);
  return bytes;
}

// Gives each test a temporary folder and a server for its pack subfolder. secret.txt lies beside
// pack, as a real file that requests must not reach unless a test allows it.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::ResetProcessState();
    root = testing_support::MakeTempFolder("tiles-net");
    ASSERT_EQ(host::WriteFileAtomic(root / "pack" / "song.mid", Pattern(3000)), "");
    ASSERT_EQ(host::WriteFileAtomic(root / "secret.txt", "outside"), "");
    server = std::make_unique<TestWebServer>(root / "pack");
  }
  void TearDown() override {
    host::ResetProcessState();  // closes the client's idle connections before the server stops
    server.reset();
    // The content base lives in UrlPolicy and not in the fixture, so one set by a test would
    // otherwise carry over into the next.
    UrlPolicy::SetContentBase("");
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
  std::unique_ptr<TestWebServer> server;
};

TEST_F(HttpClientTest, GetDeliversBodyStatusAndFullProgress) {
  auto request = HttpClient::Get(server->Url("/song.mid"));
  ASSERT_TRUE(WaitDone(*request));
  EXPECT_EQ(request->error(), "");
  EXPECT_EQ(request->responseCode(), 200);
  EXPECT_EQ(request->bytes(), Pattern(3000));
  // The pattern contains zero bytes, so the full length shows that the text is not cut at the
  // first of them.
  EXPECT_EQ(request->text().size(), 3000u);
  EXPECT_EQ(request->downloadedBytes(), 3000u);
  EXPECT_FLOAT_EQ(request->progress(), 1.0f);
}

TEST_F(HttpClientTest, BrokenAnswersAreErrorsWithReadableTexts) {
  struct Case {
    const char* name;
    std::function<void(TestWebServer&)> rule;
    long status;
    // An empty fragment matches any text. Those cases still require some error, but leave its
    // wording open.
    const char* fragment;
  };
  // In the last two cases the status line has arrived before the body goes wrong: 1000 of 3000
  // bytes, or 3000 where 5000 were declared. The code therefore stays 200 while error() is set, so
  // a caller has to judge success by error().
  const Case cases[] = {
      {"404", [](TestWebServer& s) { s.AnswerStatus("/song.mid", 404); }, 404, "404 Not Found"},
      {"500", [](TestWebServer& s) { s.AnswerStatus("/song.mid", 500); }, 500,
       "500 Internal Server Error"},
      {"missing file", [](TestWebServer&) {}, 404, "404"},
      {"closed early", [](TestWebServer& s) { s.CloseAfter("/song.mid", 1000); }, 200, ""},
      {"length too long", [](TestWebServer& s) { s.DeclareLength("/song.mid", 5000); }, 200, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A rule stays attached to its path, so the rule of the case before is removed first.
    server->Clear("/song.mid");
    c.rule(*server);
    const std::string path = std::string(c.name) == "missing file" ? "/nothing.mid" : "/song.mid";
    auto request = HttpClient::Get(server->Url(path));
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_NE(request->error(), "");
    EXPECT_NE(request->error().find(c.fragment), std::string::npos) << request->error();
    EXPECT_EQ(request->responseCode(), c.status);
  }
}

TEST_F(HttpClientTest, RedirectsAreFollowedWithinTheLimitAndNeverToLocalFiles) {
  server->Redirect("/moved.mid", "/song.mid");
  auto moved = HttpClient::Get(server->Url("/moved.mid"));
  ASSERT_TRUE(WaitDone(*moved));
  EXPECT_EQ(moved->error(), "");
  EXPECT_EQ(moved->bytes().size(), 3000u);

  server->Redirect("/loop", "/loop");
  RequestOptions options;
  options.maxRedirects = 3;
  auto loop = HttpClient::Get(server->Url("/loop"), options);
  ASSERT_TRUE(WaitDone(*loop));
  EXPECT_NE(loop->error(), "");
  // The first request and the three redirects allowed make four; the redirect in the fourth answer
  // is not followed.
  EXPECT_EQ(server->RequestCount("/loop"), 4);

  // The target exists and can be read, so a client that followed the redirect would come back with
  // "outside".
  server->Redirect("/tofile", UrlPolicy::FileUrl(root / "secret.txt"));
  auto toFile = HttpClient::Get(server->Url("/tofile"));
  ASSERT_TRUE(WaitDone(*toFile));
  EXPECT_NE(toFile->error(), "");
  EXPECT_NE(toFile->bytes(), "outside");
}

TEST_F(HttpClientTest, BodiesAboveTheSizeLimitFail) {
  RequestOptions options;
  options.maxBytes = 1000;
  // A chunked answer declares no length, so there the limit must be applied to the bytes as they
  // arrive.
  for (bool chunked : {false, true}) {
    SCOPED_TRACE(chunked ? "chunked" : "with length");
    if (chunked) server->Chunked("/song.mid");
    auto request = HttpClient::Get(server->Url("/song.mid"), options);
    ASSERT_TRUE(WaitDone(*request));
    EXPECT_NE(request->error().find("limit of 1000 bytes"), std::string::npos) << request->error();
  }
  // With root as the content base the file's place is allowed, and its size is what remains to
  // refuse.
  UrlPolicy::SetContentBase(root.string());
  auto local = HttpClient::Get(UrlPolicy::FileUrl(root / "pack" / "song.mid"), options);
  ASSERT_TRUE(WaitDone(*local));
  EXPECT_NE(local->error().find("limit of 1000 bytes"), std::string::npos) << local->error();
}

TEST_F(HttpClientTest, ProgressMovesWhileATrickleArrivesEvenWithoutALength) {
  for (bool chunked : {false, true}) {
    SCOPED_TRACE(chunked ? "chunked" : "with length");
    if (chunked) {
      server->ServeBytes("/big", Pattern(200 * 1024));
      server->Chunked("/big");
    } else {
      server->ServeBytes("/big", Pattern(6000));
      // Pieces of 1000 bytes, 30 ms apart, spread the 6000 bytes over more than 100 ms, which
      // gives the 1 ms polling below time to see a value between 0 and 1.
      server->Trickle("/big", 1000, std::chrono::milliseconds(30));
    }
    auto request = HttpClient::Get(server->Url("/big"));
    float seenMiddle = 0.0f;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!request->isDone() && std::chrono::steady_clock::now() < end) {
      const float p = request->progress();
      if (p > 0.0f && p < 1.0f) seenMiddle = p;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->error(), "");
    EXPECT_FLOAT_EQ(request->progress(), 1.0f);
    // Without a declared length there is no total to measure against, so the chunked round has to
    // show just a successful end at 1.0.
    if (!chunked) {
      EXPECT_GT(seenMiddle, 0.0f);
    }
  }
}

TEST_F(HttpClientTest, DisposingAStalledRequestEndsItAtOnce) {
  server->StallAfter("/song.mid", 100);
  auto request = HttpClient::Get(server->Url("/song.mid"));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Waits for the first 100 bytes so that Dispose meets a transfer in progress, not one that has
  // yet to start.
  while (request->downloadedBytes() < 100 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(request->isDone());
  request->Dispose();
  // The server is stalled, so the end has to come from Dispose. The bytes already received are
  // dropped with it.
  ASSERT_TRUE(WaitDone(*request, std::chrono::seconds(2)));
  EXPECT_EQ(request->error(), "The download was cancelled");
  EXPECT_TRUE(request->bytes().empty());
}

TEST_F(HttpClientTest, LocalFilesAreServedOnlyInsideTheContentFolder) {
  UrlPolicy::SetContentBase((root / "pack").string());
  auto relative = HttpClient::Get("song.mid");
  ASSERT_TRUE(WaitDone(*relative));
  EXPECT_EQ(relative->error(), "");
  EXPECT_EQ(relative->bytes(), Pattern(3000));
  // A local file has no HTTP status, so 0 goes with success here.
  EXPECT_EQ(relative->responseCode(), 0);

  std::error_code ec;
  // The link's own path is inside the content folder and only its target is outside, so comparing
  // the path as text would let it through.
  fs::create_symlink(root / "secret.txt", root / "pack" / "link.txt", ec);
  // A sibling whose name starts with the content folder's is still outside it.
  ASSERT_EQ(host::WriteFileAtomic(root / "pack-x" / "song.mid", "beside"), "");
  // The paths fail for different reasons: a plain outside path, a shared name prefix, a parent
  // step written openly or as %2E%2E, a link leading out and a foreign host. The remaining entries
  // have a scheme that is not accepted or no host at all.
  const std::string refused[] = {
      UrlPolicy::FileUrl(root / "secret.txt"),
      UrlPolicy::FileUrl(root / "pack-x" / "song.mid"),
      UrlPolicy::FileUrl(root / "pack") + "/../secret.txt",
      UrlPolicy::FileUrl(root / "pack") + "/%2E%2E/secret.txt",
      UrlPolicy::FileUrl(root / "pack" / "link.txt"),
      "file://otherhost" + (root / "pack" / "song.mid").string(),
      "ftp://127.0.0.1/song.mid",
      "gopher://127.0.0.1/song.mid",
      "xhttp://127.0.0.1/song.mid",  // a scheme that merely contains "http"
      "http:///nohost",
  };
  for (const std::string& url : refused) {
    SCOPED_TRACE(url);
    auto request = HttpClient::Get(url);
    ASSERT_TRUE(request->isDone());  // refused before any transfer
    EXPECT_NE(request->error(), "");
    EXPECT_TRUE(request->bytes().empty());
  }
  // The one counted is the relative load above, so a local file counts as started and the refused
  // addresses do not.
  EXPECT_EQ(HttpClient::StartedCount(), 1);

  // The game's own folder is allowed only when the caller names it.
  RequestOptions own;
  // This widens the reach of this one request; the content base is still pack, under which the
  // same address was refused above.
  own.localRoot = root;
  auto stored = HttpClient::Get(UrlPolicy::FileUrl(root / "secret.txt"), own);
  ASSERT_TRUE(WaitDone(*stored));
  EXPECT_EQ(stored->bytes(), "outside");
}

TEST_F(HttpClientTest, AnHttpContentBaseAllowsNoLocalFilesAtAll) {
  UrlPolicy::SetContentBase(server->BaseUrl());
  auto relative = HttpClient::Get("song.mid");
  ASSERT_TRUE(WaitDone(*relative));
  EXPECT_EQ(relative->error(), "");
  EXPECT_EQ(relative->bytes().size(), 3000u);
  // The file is the very one the server has just delivered, so it is the file address that is
  // refused and not the content.
  auto local = HttpClient::Get(UrlPolicy::FileUrl(root / "pack" / "song.mid"));
  ASSERT_TRUE(local->isDone());
  EXPECT_NE(local->error(), "");
}

// Under test (TILES_TEST, which ctest sets) only this machine's addresses are reached: anything
// else is refused at once, before a name is looked up, wherever the test was started from.
TEST_F(HttpClientTest, UnderTestOnlyThisMachinesAddressesAreReached) {
  // The restriction depends on this variable. Stopping here keeps the cases below from trying
  // addresses on other machines.
  ASSERT_NE(std::getenv("TILES_TEST"), nullptr) << "run through ctest, or with TILES_TEST=1";
  struct Case {
    std::string url;
    bool refused;
  };
  // Several hosts merely begin like a local one: 127.0.0.1.example.org is a name under
  // example.org, with or without a user part before it. A check on the start of the address would
  // let them through.
  const Case cases[] = {
      {"https://content.tiles.example/flags/English.png", true},
      {"http://10.0.0.1/x", true},
      {"http://127.0.0.1.example.org/x", true},
      {"http://user@127.0.0.1.example.org/x", true},
      {"http://localhost.example/x", true},
      {"http://127.0.0/x", true},
      {server->Url("song.mid"), false},
      {"http://localhost:" + std::to_string(server->port()) + "/song.mid", false},
  };
  for (const Case& c : cases) {
    auto request = HttpClient::Get(c.url);
    ASSERT_TRUE(WaitDone(*request)) << c.url;
    // A failed connection sets an error as well, so the refusal is recognised by its own wording.
    const bool refused =
        request->error().find("addresses on this machine only") != std::string::npos;
    EXPECT_EQ(refused, c.refused) << c.url << ": " << request->error();
    if (!c.refused) {
      EXPECT_EQ(request->error(), "") << c.url;
    }
  }
}

TEST(UrlPolicyTest, ReachabilityNeedsNoNetworkForLocalFilesAndThisMachine) {
  // Overrides and content base are shared by the whole process, and this test has no fixture to
  // reset them, so it clears the overrides at both ends.
  host::Platform::ClearOverrides();
  UrlPolicy::SetContentBase("");
  EXPECT_TRUE(UrlPolicy::IsReachable("file:///tmp/a.mid"));
  // No server is started here, so the answer cannot depend on a connection being made.
  EXPECT_TRUE(UrlPolicy::IsReachable("http://127.0.0.1:9/a.mid"));
  EXPECT_TRUE(UrlPolicy::IsReachable("http://localhost/a.mid"));
  host::PlatformOverrides off;
  off.reachability = host::NetworkReachability::NotReachable;
  host::Platform::SetOverrides(off);
  EXPECT_TRUE(UrlPolicy::IsReachable("file:///tmp/a.mid"));
  // An override that says there is no network also covers this machine's own address, which was
  // reachable without one; file addresses stay reachable.
  EXPECT_FALSE(UrlPolicy::IsReachable("http://127.0.0.1:9/a.mid"));
  EXPECT_FALSE(UrlPolicy::IsReachable("https://content.example/a.mid"));
  host::PlatformOverrides on;
  on.reachability = host::NetworkReachability::ReachableViaLocalAreaNetwork;
  host::Platform::SetOverrides(on);
  EXPECT_TRUE(UrlPolicy::IsReachable("https://content.example/a.mid"));
  host::Platform::ClearOverrides();
}

TEST(UrlPolicyTest, FileUrlsRoundTripOddNames) {
  // In a URL, # starts a fragment, ? a query and % an escape, so each must be escaped on the way
  // out and restored on the way back.
  const fs::path odd = "/tmp/a dir/#song%?.mid";
  EXPECT_EQ(UrlPolicy::PathOfFileUrl(UrlPolicy::FileUrl(odd)), odd);
  EXPECT_EQ(UrlPolicy::SchemeOf("HTTPS://x"), "https");
  EXPECT_EQ(UrlPolicy::SchemeOf("songs/a.mid"), "");
  // An empty path is the refusal. C file functions stop at a zero byte, so this name would
  // otherwise stand for /a.
  EXPECT_TRUE(UrlPolicy::PathOfFileUrl("file:///a%00b").empty());
  EXPECT_TRUE(UrlPolicy::PathOfFileUrl(std::string("file:///a\0b", 11)).empty());
  EXPECT_TRUE(UrlPolicy::PathOfFileUrl("file:///a\nb").empty());
}

}  // namespace

TEST_F(HttpClientTest, PostsSendBodyAndHeadersAndKeepErrorBodies) {
  std::string seenBody;
  std::map<std::string, std::string> seenHeaders;
  server->OnPost("/fn", [&](const std::string& body, const std::map<std::string, std::string>& h) {
    seenBody = body;
    seenHeaders = h;
    return TestWebServer::PostAnswer{400, R"({"code":141,"error":"no"})"};
  });
  RequestOptions options;
  options.headers = {"X-Test: one", "Content-Type: application/json"};
  options.timeoutSeconds = 5;
  // Atomic because onDone may run on another thread than the one that reads the count.
  std::atomic<int> callbacks{0};
  options.onDone = [&](const WebRequest& done) {
    EXPECT_TRUE(done.isDone());
    ++callbacks;
  };
  auto request = HttpClient::Post(server->Url("fn"), R"({"a":1})", options);
  ASSERT_TRUE(WaitDone(*request));
  EXPECT_EQ(seenBody, R"({"a":1})");
  // The header was sent as X-Test; the test server hands names over in lower case.
  EXPECT_EQ(seenHeaders["x-test"], "one");
  EXPECT_EQ(seenHeaders["content-type"], "application/json");
  // An Expect header would have the client wait for an interim answer before sending the body.
  EXPECT_EQ(seenHeaders.count("expect"), 0u);
  EXPECT_EQ(request->responseCode(), 400);
  EXPECT_EQ(request->error(), "HTTP/1.1 400 Bad Request");
  // An error status does not discard the body, so a caller can still read the server's own error
  // code from it.
  EXPECT_EQ(request->text(), R"({"code":141,"error":"no"})");
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The request can report done shortly before its callback has run, so the count gets a bounded
  // wait of its own.
  while (callbacks.load() == 0 && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(callbacks.load(), 1);
}

TEST_F(HttpClientTest, APostPastItsTimeLimitFailsAndLocalFilesAreRefused) {
  server->OnPost("/slow", [](const std::string&, const std::map<std::string, std::string>&) {
    return TestWebServer::PostAnswer{0, ""};
  });
  RequestOptions options;
  options.timeoutSeconds = 1;
  const auto start = std::chrono::steady_clock::now();
  auto request = HttpClient::Post(server->Url("slow"), "{}", options);
  ASSERT_TRUE(WaitDone(*request));
  // Five seconds leave slack above the limit of one second on a busy machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_NE(request->error().find("timed out"), std::string::npos) << request->error();

  // Get would serve song.mid from this folder, so the refusal below is due to the method, not the
  // file.
  UrlPolicy::SetContentBase((root / "pack").string());
  // A plain bool is enough: the refusal happens inside Post, and onDone has run by the time it
  // returns. Refused requests report through onDone too, so a caller that relies on it is not left
  // waiting.
  bool called = false;
  RequestOptions local;
  local.onDone = [&](const WebRequest&) { called = true; };
  auto file = HttpClient::Post("song.mid", "{}", local);
  ASSERT_TRUE(file->isDone());
  EXPECT_TRUE(called);
  EXPECT_EQ(file->error(), "A POST needs an http:// or https:// address");
}
