// Analytics batches to the game server's "AnalyticsEvent" class.
#include "analytics/ServerAnalyticsUploader.hpp"

#include <nlohmann/json.hpp>

#include "host/core/Log.hpp"
#include "online/ParseClient.hpp"

// Sends the events of one Send call as a chain of requests, one in flight at a time. Each answer's
// callback holds the shared pointer to this batch, which keeps the events, the position and Done
// alive between requests. SendNext runs again from that callback until the events run out or an
// answer fails, and Done is then called once. An empty batch succeeds at once without a request.
struct ServerAnalyticsUploader::Batch {
  std::vector<host::AnalyticsEvent> events;
  std::size_t next = 0;
  Done done;
};

void ServerAnalyticsUploader::Send(std::vector<host::AnalyticsEvent> events, Done done) {
  if (!ParseClient::Instance().IsEnabled()) {
    if (done) done(false, "no game server is configured");
    return;
  }
  auto batch = std::make_shared<Batch>();
  batch->events = std::move(events);
  batch->done = std::move(done);
  SendNext(batch);
}

void ServerAnalyticsUploader::SendNext(const std::shared_ptr<Batch>& batch) {
  if (batch->next >= batch->events.size()) {
    if (batch->done) batch->done(true, "");
    return;
  }
  const host::AnalyticsEvent& event = batch->events[batch->next++];
  // The stored line's fields, nothing more: the installation's random id is the only identity.
  ParseClient::Instance().SaveObject(
      kClassName, nlohmann::json(event), [batch](const CloudAnswer& answer) {
        if (!answer.ok) {
          // Answers come on the main thread: the refusal is
          // said here, or the batch would vanish unseen.
          host::Log::Error("Analytics: the game server refused a batch of " +
                           std::to_string(batch->events.size()) + " events: " + answer.error);
          if (batch->done) batch->done(false, answer.error);
          return;
        }
        SendNext(batch);
      });
}
