// The download service against the loopback server: stalls, retries, slow but moving downloads,
// errors and the download cache.
#include <gtest/gtest.h>

#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Singleton.hpp"
#include "loader/DownloadFileUtil.hpp"
#include "loader/ResourceLoaderManager.hpp"
#include "tests/loader/LoaderFixture.hpp"

namespace loader_test {
namespace {

// The count is kept besides the flag so that a second callback for the same request shows up. A
// null download after the call means the request stalled; other failures hand over a download with
// its error text.
struct Outcome {
  bool called = false;
  int calls = 0;
  WebRequestPtr download;
  std::vector<float> progress;
};

class DownloadFileUtilTest : public LoaderFixture {
 protected:
  // Returns at once, and the callbacks go on writing into out, so out has to live until the
  // request is over. The retries come on top of the first attempt: 2 allows three requests.
  void Fetch(const std::string& url, Outcome& out, float timeout, int retries) {
    DownloadFileUtil::Instance()->OnDownloadFile(
        url,
        [&out](WebRequestPtr download) {
          out.called = true;
          ++out.calls;
          out.download = std::move(download);
        },
        [&out](float p) { out.progress.push_back(p); }, timeout, retries);
  }
};

TEST_F(DownloadFileUtilTest, AStallLongerThanTheTimeoutIsTriedOnceMorePerRetryThenReported) {
  server->StallAfter("/songs/lullaby.mid", 100);
  Outcome out;
  const auto start = std::chrono::steady_clock::now();
  Fetch("songs/lullaby.mid", out, 0.3f, 2);
  ASSERT_TRUE(RunUntil([&] { return out.called; }));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(out.download, nullptr);
  EXPECT_EQ(server->RequestCount("/songs/lullaby.mid"), 3);
  EXPECT_EQ(log.Count("Download stalled"), 3);
  // Three stalls of about 0.3 s each (one check every 0.1 s plus a frame).
  EXPECT_GT(seconds, 0.9);
  // Keeps pumping after the report, because a late second callback or a fourth request would
  // otherwise go unseen.
  RunFor(std::chrono::milliseconds(200));
  EXPECT_EQ(out.calls, 1);
  EXPECT_EQ(server->RequestCount("/songs/lullaby.mid"), 3);
}

TEST_F(DownloadFileUtilTest, ASlowDownloadThatKeepsMovingIsNeverCutOff) {
  const std::string body = PackFile("songs/lullaby.mid");
  // About 1.2 s in all, far beyond the 0.5 s time-out, but never still for more than 60 ms.
  server->Trickle("/songs/lullaby.mid", body.size() / 20 + 1, std::chrono::milliseconds(60));
  Outcome out;
  // With no retries, a download cut off by mistake fails the test at once and cannot be hidden by
  // a second attempt.
  Fetch("songs/lullaby.mid", out, 0.5f, 0);
  ASSERT_TRUE(RunUntil([&] { return out.called; }));
  ASSERT_NE(out.download, nullptr);
  EXPECT_EQ(out.download->error(), "");
  EXPECT_EQ(out.download->bytes(), body);
  EXPECT_EQ(server->RequestCount("/songs/lullaby.mid"), 1);
  // Progress rose through the middle values.
  int middle = 0;
  // Counts only values strictly between 0 and 1. Asking for 5 out of about 20 pieces leaves room
  // for frames in which several pieces arrive together.
  for (float p : out.progress) middle += (p > 0.0f && p < 1.0f) ? 1 : 0;
  EXPECT_GE(middle, 5);
}

TEST_F(DownloadFileUtilTest, FailedDownloadsAreRetriedAndReachTheCallerWithTheirError) {
  // The fragment is text the error must contain. An empty one is found at position 0 of any
  // string, so those cases only require that there is an error.
  struct Case {
    const char* name;
    std::function<void(testing_support::TestWebServer&)> rule;
    const char* fragment;
  };
  const Case cases[] = {
      {"500", [](auto& s) { s.AnswerStatus("/songs/lullaby.mid", 500); }, "500"},
      {"closed early", [](auto& s) { s.CloseAfter("/songs/lullaby.mid", 1000); }, ""},
      {"short of its length", [](auto& s) { s.DeclareLength("/songs/lullaby.mid", 100000); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.rule(*server);
    // The count carries over from the earlier cases; with one retry, each case adds two requests.
    const int before = server->RequestCount("/songs/lullaby.mid");
    Outcome out;
    Fetch("songs/lullaby.mid", out, 1.0f, 1);
    ASSERT_TRUE(RunUntil([&] { return out.called; }));
    ASSERT_NE(out.download, nullptr);
    EXPECT_NE(out.download->error(), "");
    EXPECT_NE(out.download->error().find(c.fragment), std::string::npos);
    EXPECT_EQ(server->RequestCount("/songs/lullaby.mid") - before, 2);
    // A failed download must stay out of the cache, or the next request for the same address would
    // be answered with the failure.
    EXPECT_EQ(ResourceLoaderManager::Instance().GetWWW("songs/lullaby.mid"), nullptr);
  }
}

// An address the policy refuses (a local file outside the content base) fails the same way
// each time: it is answered once, not tried again.
TEST_F(DownloadFileUtilTest, ARefusedAddressIsNotTriedAgain) {
  Outcome out;
  // Three retries would allow four attempts, so the single callback and the single log line show
  // that a refusal skips the retry loop.
  Fetch("file:///etc/hostname", out, 1.0f, 3);
  ASSERT_TRUE(RunUntil([&] { return out.called; }));
  ASSERT_NE(out.download, nullptr);
  EXPECT_NE(out.download->error(), "");
  EXPECT_EQ(out.download->bytes(), "");
  RunFor(std::chrono::milliseconds(300));
  EXPECT_EQ(out.calls, 1);
  EXPECT_EQ(log.Count("Download refused"), 1);
  EXPECT_EQ(server->TotalRequests(), 0);
}

TEST_F(DownloadFileUtilTest, AFinishedDownloadIsCachedAndServedWithoutAnotherRequest) {
  Outcome first;
  Fetch("songs/lullaby.mid", first, 1.0f, 0);
  ASSERT_TRUE(RunUntil([&] { return first.called; }));
  ASSERT_NE(first.download, nullptr);
  EXPECT_EQ(first.download->error(), "");

  Outcome second;
  Fetch("songs/lullaby.mid", second, 1.0f, 0);
  ASSERT_TRUE(RunUntil([&] { return second.called; }));
  // The cache hands out the same download object, not a second one with equal bytes. Progress
  // still ends at 1, so a progress bar fills on a cached file too.
  EXPECT_EQ(second.download, first.download);
  ASSERT_FALSE(second.progress.empty());
  EXPECT_FLOAT_EQ(second.progress.back(), 1.0f);
  EXPECT_EQ(server->RequestCount("/songs/lullaby.mid"), 1);

  // Once the entry is cleared, the next fetch goes back to the server, which raises the count to
  // 2.
  ResourceLoaderManager::Instance().ClearWWW("songs/lullaby.mid");
  Outcome third;
  Fetch("songs/lullaby.mid", third, 1.0f, 0);
  ASSERT_TRUE(RunUntil([&] { return third.called; }));
  EXPECT_EQ(server->RequestCount("/songs/lullaby.mid"), 2);
}

TEST_F(DownloadFileUtilTest, AnEmptyAddressNeverCallsBack) {
  Outcome out;
  // An empty address gives neither success nor failure, so code that waits for the callback has to
  // check the address first.
  Fetch("", out, 0.1f, 2);
  RunFor(std::chrono::milliseconds(300));
  EXPECT_FALSE(out.called);
  EXPECT_TRUE(out.progress.empty());
  EXPECT_EQ(server->TotalRequests(), 0);
}

TEST_F(DownloadFileUtilTest, ANegativeTimeoutMeansOneSecond) {
  // No retries, so the measured time is that of a single time-out. The lower bound allows a little
  // slack below one second, and the upper one rules out -5 being read as five seconds.
  server->StallAfter("/songs/lullaby.mid", 10);
  Outcome out;
  const auto start = std::chrono::steady_clock::now();
  Fetch("songs/lullaby.mid", out, -5.0f, 0);
  ASSERT_TRUE(RunUntil([&] { return out.called; }));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GT(seconds, 0.9);
  EXPECT_LT(seconds, 5.0);
}

TEST_F(DownloadFileUtilTest, OneServiceSurvivesSceneChangesAndASecondOneRemovesItself) {
  DownloadFileUtil* service = DownloadFileUtil::Instance();
  host::GameObject* scene = world().CreateObject("Scene copy");
  // The first service already holds the instance, so the second one goes, and it takes its whole
  // scene object with it.
  scene->AddComponent<DownloadFileUtil>();
  Frames(2);
  EXPECT_EQ(world().Find("Scene copy"), nullptr);
  world().UnloadScene();
  Frames(1);
  EXPECT_EQ(DownloadFileUtil::Instance(), service);

  // A service placed in a scene by hand is kept across scene changes too.
  host::ResetProcessState();
  // From here on the earlier service pointer belongs to the state just reset and must not be used.
  // With no service yet in the new engine, the placed component becomes the instance.
  host::Engine::Create();
  host::GameObject* placed = world().CreateObject("Placed");
  auto* own = placed->AddComponent<DownloadFileUtil>();
  Frames(1);
  world().UnloadScene();
  Frames(1);
  EXPECT_EQ(DownloadFileUtil::Instance(), own);
}

}  // namespace
}  // namespace loader_test
