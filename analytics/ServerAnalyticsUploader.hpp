// Sends batches of analytics events to the game server, each event one object of the plain
// class "AnalyticsEvent", one request after another.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/analytics/IAnalyticsUploader.hpp"

class ServerAnalyticsUploader : public host::IAnalyticsUploader,
                                public std::enable_shared_from_this<ServerAnalyticsUploader> {
 public:
  static constexpr const char* kClassName = "AnalyticsEvent";

  // Without a configured server every batch fails at once (and is dropped by the service).
  void Send(std::vector<host::AnalyticsEvent> batch, Done done) override;

 private:
  struct Batch;
  static void SendNext(const std::shared_ptr<Batch>& batch);
};
