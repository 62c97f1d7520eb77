// The request handle: progress from the byte counts, and the hand-over of the finished body.
#include "host/net/WebRequest.hpp"

#include "host/net/HttpClient.hpp"

namespace host::net {

WebRequest::WebRequest(std::string url) : url_(std::move(url)) {}

float WebRequest::progress() const {
  if (isDone()) return 1.0f;
  const double received = static_cast<double>(received_.load(std::memory_order_relaxed));
  const double expected = static_cast<double>(expected_.load(std::memory_order_relaxed));
  double fraction = 0.0;
  if (expected > 0.0) {
    fraction = received / expected;
  } else if (received > 0.0) {
    fraction = received / (received + 1024.0 * 1024.0);
  }
  // Only a finished request reads 1.
  return static_cast<float>(fraction < 0.999999 ? fraction : 0.999999);
}

void WebRequest::Dispose() {
  if (cancelled_.exchange(true, std::memory_order_acq_rel)) return;
  if (isDone()) {
    std::string().swap(body_);
    return;
  }
  HttpClient::Cancel();
}

void WebRequest::AddBody(const char* data, std::size_t size) {
  body_.append(data, size);
  received_.store(body_.size(), std::memory_order_relaxed);
}

void WebRequest::Finish(long responseCode, std::string error) {
  responseCode_ = responseCode;
  error_ = std::move(error);
  if (cancelled_.load(std::memory_order_acquire)) std::string().swap(body_);
  done_.store(true, std::memory_order_release);
  // Taken out first, so a callback that drops the last other reference ends nothing it runs in.
  if (auto onDone = std::move(onDone_)) onDone(*this);
}

}  // namespace host::net
