// The engine's analytics service: the local file and its rotation, and sending batches only
// when switched on, between runs and online, dropping what cannot be sent.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analytics/ServerAnalyticsUploader.hpp"
#include "host/analytics/AnalyticsService.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Settings.hpp"
#include "online/ParseClient.hpp"
#include "tests/analytics/AnalyticsFile.hpp"
#include "tests/online/OnlineTestSupport.hpp"
#include "tests/support/HostTest.hpp"
#include "tests/support/TestWebServer.hpp"
#include "util/DoOnMainThread.hpp"

namespace {

using analytics_test::ReadEvents;
using host::AnalyticsService;

// A backend that answers when the test says so, the way a network client would.
class RecordingUploader : public host::IAnalyticsUploader {
 public:
  // Keeps the batch and its callback without answering, so the service has a batch in flight until
  // the test calls Answer. There is one slot: a second Send before the answer would replace the
  // first callback.
  void Send(std::vector<host::AnalyticsEvent> batch, Done done) override {
    batches.push_back(std::move(batch));
    pending = std::move(done);
  }
  void Answer(bool sent) {
    // The callback is taken out and the slot emptied before the call, because the callback may
    // lead to another Send that fills the slot again. Clearing it afterwards would lose that new
    // callback. Without a pending batch nothing happens.
    auto done = std::move(pending);
    pending = nullptr;
    if (done) done(sent, sent ? "" : "503 Service Unavailable");
  }
  std::vector<std::vector<host::AnalyticsEvent>> batches;
  Done pending;
};

class AnalyticsServiceTest : public testing_support::HostTest {
 protected:
  AnalyticsService& service() { return AnalyticsService::Instance(); }
  void Online(bool on) {
    // Changes a copy of the current overrides, so the others stay as they are.
    auto overrides = host::Platform::Overrides();
    overrides.reachability = on ? host::NetworkReachability::ReachableViaLocalAreaNetwork
                                : host::NetworkReachability::NotReachable;
    host::Platform::SetOverrides(overrides);
  }
  // The service and the test share the uploader, so the test can read the batches and choose when
  // to answer.
  std::shared_ptr<RecordingUploader> Backend() {
    auto uploader = std::make_shared<RecordingUploader>();
    service().SetUploader(uploader);
    return uploader;
  }
  // The names start again at e0 with each call, so only the sequence numbers tell events of
  // different calls apart.
  void Events(int n) {
    for (int i = 0; i < n; ++i) service().CustomEvent("e" + std::to_string(i));
  }
};

TEST_F(AnalyticsServiceTest, TheFileIsRotatedAtItsLimitKeepingOneOlderFile) {
  service().maxFileBytes = 2000;
  Events(100);
  const auto now = ReadEvents();
  const auto old = ReadEvents(AnalyticsService::OldFilePath());
  ASSERT_FALSE(now.empty());
  ASSERT_FALSE(old.empty());
  EXPECT_LE(std::filesystem::file_size(AnalyticsService::FilePath()), 2000u);
  EXPECT_LE(std::filesystem::file_size(AnalyticsService::OldFilePath()), 2000u);
  // The two files end with the newest events, in order, none missing between them.
  EXPECT_EQ(now.back().sequence, 100);
  // The last event of the old file comes directly before the first of the current one, so rotating
  // neither loses nor repeats a line.
  EXPECT_EQ(old.back().sequence + 1, now.front().sequence);
  for (std::size_t i = 1; i < now.size(); ++i) EXPECT_EQ(now[i].sequence, now[i - 1].sequence + 1);
}

TEST_F(AnalyticsServiceTest, ALineCutByACrashCostsOnlyItsOwnEvent) {
  service().CustomEvent("first");
  {
    // The inner block closes the stream, so the torn text is in the file before the restart. It
    // has no line end: an event appended directly behind it would become part of the broken line
    // and be lost too.
    std::ofstream out(AnalyticsService::FilePath(), std::ios::app);
    out << "{\"name\":\"cut sho";  // the game died in the middle of this line
  }
  Restart();
  AnalyticsService::Instance().CustomEvent("second");
  AnalyticsService::Instance().CustomEvent("third");
  EXPECT_EQ(analytics_test::Names(ReadEvents()),
            (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(AnalyticsServiceTest, NothingIsSentUnlessSwitchedOn) {
  Online(true);
  auto backend = Backend();
  EXPECT_FALSE(AnalyticsService::SendingEnabled()) << "the default is the local file only";
  Events(3);
  service().Pump(100.0);
  EXPECT_TRUE(backend->batches.empty());
  // With sending off, events go to the file and are never queued, so switching it on later has no
  // backlog to send.
  EXPECT_EQ(service().queued(), 0u);
  EXPECT_EQ(ReadEvents().size(), 3u);
}

TEST_F(AnalyticsServiceTest, BatchesGoBetweenRunsAtTheirInterval) {
  Online(true);
  auto backend = Backend();
  AnalyticsService::SetSendingEnabled(true);
  bool inRun = true;
  // Captured by reference, so the test ends the run just by changing the variable.
  service().isBusy = [&inRun] { return inRun; };
  // One full batch and a remainder of 7, to see both sizes go out.
  Events(AnalyticsService::kBatchSize + 7);
  service().Pump(AnalyticsService::kSendInterval);
  EXPECT_TRUE(backend->batches.empty()) << "never during a run";
  inRun = false;
  // Pump takes a point in time, not a step. The attempt at one interval found the run going on and
  // still restarted the wait, so at 1.5 intervals only half of it has passed, and at 2 all of it.
  service().Pump(AnalyticsService::kSendInterval * 1.5);
  EXPECT_TRUE(backend->batches.empty()) << "not before the interval has passed again";
  service().Pump(AnalyticsService::kSendInterval * 2);
  ASSERT_EQ(backend->batches.size(), 1u);
  EXPECT_EQ(backend->batches[0].size(), AnalyticsService::kBatchSize);
  EXPECT_EQ(backend->batches[0].front().name, "e0");
  // One batch at a time: the next waits for the answer.
  service().SendNow();
  EXPECT_EQ(backend->batches.size(), 1u);
  backend->Answer(true);
  service().SendNow();
  ASSERT_EQ(backend->batches.size(), 2u);
  EXPECT_EQ(backend->batches[1].size(), 7u);
  backend->Answer(true);
  // Both batches were answered with success, so the count is the sum of the two.
  EXPECT_EQ(service().sentEvents(), static_cast<std::int64_t>(AnalyticsService::kBatchSize + 7));
}

TEST_F(AnalyticsServiceTest, WhatCannotBeSentIsDroppedNotRetried) {
  auto backend = Backend();
  AnalyticsService::SetSendingEnabled(true);
  // Offline: the queue goes, nothing is tried.
  Online(false);
  Events(5);
  service().SendNow();
  EXPECT_TRUE(backend->batches.empty());
  EXPECT_EQ(service().queued(), 0u);
  EXPECT_EQ(service().droppedEvents(), 5);
  // A refused batch is not sent again.
  Online(true);
  Events(4);
  service().SendNow();
  ASSERT_EQ(backend->batches.size(), 1u);
  backend->Answer(false);
  // The refused batch has already left the queue, so this call finds nothing to send.
  service().SendNow();
  EXPECT_EQ(backend->batches.size(), 1u);
  // The five events dropped while offline plus the four that were refused.
  EXPECT_EQ(service().droppedEvents(), 9);
  // The local file still has all of them.
  EXPECT_EQ(ReadEvents().size(), 9u);
}

TEST_F(AnalyticsServiceTest, TheQueueIsBoundedAndAnAnswerAfterShutdownIsHarmless) {
  Online(true);
  auto backend = Backend();
  AnalyticsService::SetSendingEnabled(true);
  Events(static_cast<int>(AnalyticsService::kMaxQueued) + 20);
  EXPECT_EQ(service().queued(), AnalyticsService::kMaxQueued);
  EXPECT_EQ(service().droppedEvents(), 20);
  service().SendNow();
  ASSERT_TRUE(backend->pending);
  // Moved out of the uploader, so the test can still call it after the restart.
  auto late = std::move(backend->pending);
  Restart();  // the service is gone before the backend answers
  late(true, "");
  // The late answer must neither reach the destroyed service nor be counted by the new one.
  EXPECT_EQ(AnalyticsService::Instance().sentEvents(), 0);
}

TEST_F(AnalyticsServiceTest, SwitchingSendingOffEmptiesTheQueue) {
  Online(true);
  auto backend = Backend();
  AnalyticsService::SetSendingEnabled(true);
  Events(3);
  AnalyticsService::SetSendingEnabled(false);
  service().SendNow();
  EXPECT_TRUE(backend->batches.empty());
  EXPECT_EQ(service().queued(), 0u);
  // The fallback of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(host::Settings::GetInt(AnalyticsService::kSendingKey, -1), 0);
}

TEST_F(AnalyticsServiceTest, WithoutAConfiguredServerTheServerBackendDropsTheBatch) {
  Online(true);
  service().SetUploader(std::make_shared<ServerAnalyticsUploader>());
  AnalyticsService::SetSendingEnabled(true);
  Events(3);
  service().SendNow();
  // No frame has run since SendNow, so the uploader must have answered within the call itself.
  EXPECT_FALSE(service().inFlight());
  EXPECT_EQ(service().droppedEvents(), 3);
  EXPECT_EQ(service().queued(), 0u);
  EXPECT_EQ(ParseClient::Instance().SentCount(), 0) << "nothing went out";
}

TEST_F(AnalyticsServiceTest, ABatchTheServerRefusesIsDroppedAndSaidInTheLog) {
  Online(true);
  DoOnMainThread::Ensure();
  testing_support::TestWebServer server(dataDir);
  server.OnPost("/parse/users", [](const std::string&, const auto&) {
    // Answers the sign-up with a session token, so the client can go on to post the events.
    return testing_support::TestWebServer::PostAnswer{201, R"({"sessionToken":"r:t"})"};
  });
  int posts = 0;
  server.OnPost("/parse/classes/AnalyticsEvent", [&](const std::string&, const auto&) {
    ++posts;
    return testing_support::TestWebServer::PostAnswer{
        400,
        R"({"code":119,"error":"Permission denied for action create on class AnalyticsEvent."})"};
  });
  ParseClient::Instance().Configure(ServerSettings{server.BaseUrl() + "parse", "app", "key", 5});
  service().SetUploader(std::make_shared<ServerAnalyticsUploader>());
  AnalyticsService::SetSendingEnabled(true);
  Events(3);
  service().SendNow();
  // The answer arrives over the network, so frames have to run until the service hears of it.
  ASSERT_TRUE(online_test::FramesUntil([&] { return !service().inFlight(); }));
  // Events are posted one by one. The first of the three is refused and the other two are not
  // tried, yet all three count as dropped below.
  EXPECT_EQ(posts, 1) << "the batch stops at its first refused event";
  EXPECT_EQ(service().droppedEvents(), 3);
  EXPECT_TRUE(
      log.Contains("Analytics: the game server refused a batch of 3 events: Server error "
                   "119: Permission denied"));
}

}  // namespace
