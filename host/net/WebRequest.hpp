// One download as the game's routines see it: done flag, progress, error text, status, bytes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace host::net {

class HttpClient;

// Made by HttpClient::Get and filled on its worker thread. The main thread polls isDone() and
// progress(); every other reading is valid once isDone() is true.
class WebRequest {
 public:
  explicit WebRequest(std::string url);
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // The address as fetched (absolute).
  const std::string& url() const { return url_; }
  bool isDone() const { return done_.load(std::memory_order_acquire); }
  // 0..1: the share of the body received; 1 once done. A body of unknown length still moves
  // below 1 as bytes arrive, so a watcher can tell a moving download from a stalled one.
  float progress() const;
  // Bytes of the body received so far (any thread).
  std::size_t downloadedBytes() const { return received_.load(std::memory_order_relaxed); }
  // Empty on success; otherwise a readable reason (an HTTP error status is an error too).
  const std::string& error() const { return error_; }
  // The HTTP status (0 for local files and for requests that got no answer).
  long responseCode() const { return responseCode_; }
  const std::string& bytes() const { return body_; }
  std::string_view text() const { return body_; }
  // Stops the transfer (if running) and frees the body; the request then reads as done with
  // the error "The download was cancelled" unless it had already finished.
  void Dispose();
  bool isDisposed() const { return cancelled_.load(std::memory_order_acquire); }

 private:
  friend class HttpClient;
  // Worker side.
  void AddBody(const char* data, std::size_t size);
  void SetExpected(std::uint64_t total) { expected_.store(total, std::memory_order_relaxed); }
  void Finish(long responseCode, std::string error);
  void SetOnDone(std::function<void(const WebRequest&)> onDone) { onDone_ = std::move(onDone); }

  std::string url_;
  std::string body_;
  std::string error_;
  long responseCode_ = 0;
  std::function<void(const WebRequest&)> onDone_;
  std::atomic<std::uint64_t> expected_{0};
  std::atomic<std::size_t> received_{0};
  std::atomic<bool> done_{false};
  std::atomic<bool> cancelled_{false};
};

}  // namespace host::net
