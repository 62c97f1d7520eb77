// Where batches of analytics events go when a backend is configured.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/analytics/AnalyticsEvent.hpp"

namespace host {

class IAnalyticsUploader {
 public:
  // Called with whether the backend took the batch and, when not, why. May come from another
  // thread; it must come once.
  using Done = std::function<void(bool sent, const std::string& error)>;

  virtual ~IAnalyticsUploader() = default;
  virtual void Send(std::vector<AnalyticsEvent> batch, Done done) = 0;
};

}  // namespace host
