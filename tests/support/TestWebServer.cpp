// The loopback test server: folder serving plus stalls, trickles, error statuses and bad lengths.
#include "tests/support/TestWebServer.hpp"

#include <httplib.h>

#include <algorithm>
#include <cctype>

#include "host/core/AtomicFile.hpp"

namespace testing_support {

namespace {
// No answer is held longer than this, even if a test forgets to stop the server.
constexpr std::chrono::seconds kLongestStall{60};
}  // namespace

// Registers one catch-all handler for GET and one for POST, binds the port, then runs the accept
// loop on `thread_`. The handlers run on the server's threads, so they copy what they need out of
// the maps under `lock_` and release it before reading files, calling test code or pausing; Body
// and Pause lock the same non-recursive mutex themselves.
TestWebServer::TestWebServer(std::filesystem::path root)
    : root_(std::move(root)), server_(std::make_unique<httplib::Server>()) {
  server_->set_keep_alive_timeout(1);
  server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    Rule rule;
    {
      std::lock_guard guard(lock_);
      ++counts_[req.path];
      ++total_;
      // The count is tested before it is lowered: MendAfter(path, 2) lets two requests through at
      // 2 and 1, and the third finds 0 and drops the rule and bytes, so it already gets the
      // folder's file.
      if (auto mend = mendAfter_.find(req.path); mend != mendAfter_.end() && mend->second-- <= 0) {
        rules_.erase(req.path);
        memory_.erase(req.path);
        mendAfter_.erase(mend);
      }
      if (auto it = rules_.find(req.path); it != rules_.end()) rule = it->second;
    }
    // Status and redirect answers need no body, so they work for a path with no file; the other
    // kinds give 404 without one.
    if (rule.kind == Kind::Status) {
      res.status = rule.status;
      res.set_content("error " + std::to_string(rule.status), "text/plain");
      return;
    }
    if (rule.kind == Kind::Redirect) {
      res.set_redirect(rule.location);
      return;
    }
    std::optional<std::string> found = Body(req.path);
    if (!found) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    // The providers below run after this handler has returned, so they share ownership of the body
    // and hold their own copy of the rule.
    auto body = std::make_shared<std::string>(std::move(*found));
    const std::string type = "application/octet-stream";
    switch (rule.kind) {
      case Kind::Stall:
        // The full size is declared, but sending stops at `rule.bytes`: with 100 of 250 bytes, the
        // first call writes 100 and the next, at offset 100, holds the connection until the server
        // stops or the limit passes.
        res.set_content_provider(
            body->size(), type,
            [this, body, rule](std::size_t offset, std::size_t, httplib::DataSink& sink) {
              if (offset < rule.bytes) {
                const std::size_t n = std::min(rule.bytes, body->size()) - offset;
                return sink.write(body->data() + offset, n);
              }
              Pause(std::chrono::duration_cast<std::chrono::milliseconds>(kLongestStall));
              return false;
            });
        break;
      case Kind::Trickle:
        res.set_content_provider(
            body->size(), type,
            [this, body, rule](std::size_t offset, std::size_t, httplib::DataSink& sink) {
              // The first chunk goes out at once and a pause precedes each later one: 10 bytes in
              // chunks of 4 leave as 4, 4 and 2 with two pauses. A stop during a pause ends the
              // answer.
              if (offset > 0 && !Pause(rule.every)) return false;
              const std::size_t n = std::min(rule.bytes, body->size() - offset);
              return sink.write(body->data() + offset, n);
            });
        break;
      case Kind::Close:
        res.set_content_provider(
            body->size(), type,
            [body, rule](std::size_t offset, std::size_t, httplib::DataSink& sink) {
              if (offset >= rule.bytes) return false;  // drops the connection
              return sink.write(body->data() + offset, std::min(rule.bytes, body->size()) - offset);
            });
        break;
      case Kind::Length:
        // Here `rule.bytes` is the declared length, not a cut: 100 declared over a 40-byte body
        // sends 40 and then breaks off, 60 short.
        res.set_content_provider(rule.bytes, type,
                                 [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                   if (offset >= body->size()) return false;
                                   return sink.write(body->data() + offset, body->size() - offset);
                                 });
        break;
      case Kind::Chunked:
        res.set_chunked_content_provider(type, [body](std::size_t offset, httplib::DataSink& sink) {
          if (offset >= body->size()) {
            // done() sends the closing chunk, which tells the client the body is complete;
            // ChunkedClose leaves it out.
            sink.done();
            return true;
          }
          const std::size_t n = std::min<std::size_t>(16 * 1024, body->size() - offset);
          return sink.write(body->data() + offset, n);
        });
        break;
      case Kind::CloseNoLength:
        res.set_content_provider(type, [body, rule](std::size_t offset, httplib::DataSink& sink) {
          const std::size_t end = std::min(rule.bytes, body->size());
          if (offset >= end) return false;  // drops the connection; no length told it more
          return sink.write(body->data() + offset, end - offset);
        });
        break;
      case Kind::ChunkedClose:
        res.set_chunked_content_provider(type, [body, rule](std::size_t offset,
                                                            httplib::DataSink& sink) {
          const std::size_t end = std::min(rule.bytes, body->size());
          if (offset >= end) return false;  // no last chunk
          return sink.write(body->data() + offset, std::min<std::size_t>(16 * 1024, end - offset));
        });
        break;
      default:
        res.set_content(*body, type);
        break;
    }
  });
  server_->Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
    PostHandler handler;
    {
      std::lock_guard guard(lock_);
      ++counts_[req.path];
      ++total_;
      // The copy is called after the lock is released, so a handler may itself set rules or read
      // the counters.
      if (auto it = posts_.find(req.path); it != posts_.end()) handler = it->second;
    }
    if (!handler) {
      res.status = 404;
      res.set_content(R"({"error":"not found"})", "application/json");
      return;
    }
    std::map<std::string, std::string> headers;
    for (const auto& [name, value] : req.headers) {
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      headers[lower] = value;
    }
    const PostAnswer answer = handler(req.body, headers);
    if (answer.status == 0) {
      Pause(std::chrono::duration_cast<std::chrono::milliseconds>(kLongestStall));
      res.status = 503;
      return;
    }
    res.status = answer.status;
    res.set_content(answer.body, "application/json");
  });
  // Binding before the thread starts makes port() and BaseUrl() valid as soon as the constructor
  // returns.
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // Bounded wait for the listening loop (the socket is bound already, so requests queue anyway).
  for (int i = 0; i < 2000 && !server_->is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Wakes paused answers before stopping: the server's thread waits for its running handlers, so
// without the wake-up the join could last as long as a stall. The flag is set under `lock_` so
// that a Pause about to sleep cannot miss it. The thread is joined before the members it uses are
// destroyed.
TestWebServer::~TestWebServer() {
  {
    std::lock_guard guard(lock_);
    stopped_ = true;
  }
  stopping_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string TestWebServer::BaseUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

std::string TestWebServer::Url(const std::string& path) const {
  // All leading slashes go, since BaseUrl() already ends in one.
  std::string_view rest = path;
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  return BaseUrl() + std::string(rest);
}

void TestWebServer::OnPost(const std::string& path, PostHandler handler) {
  std::lock_guard guard(lock_);
  posts_[path] = std::move(handler);
}

void TestWebServer::SetRule(const std::string& path, Rule rule) {
  std::lock_guard guard(lock_);
  rules_[path] = std::move(rule);
}

void TestWebServer::StallAfter(const std::string& path, std::size_t bytes) {
  SetRule(path, Rule{Kind::Stall, bytes, {}, 200, {}});
}

void TestWebServer::Trickle(const std::string& path, std::size_t chunkBytes,
                            std::chrono::milliseconds every) {
  // At least one byte per chunk, since a chunk of 0 would never move the offset on.
  SetRule(path, Rule{Kind::Trickle, std::max<std::size_t>(chunkBytes, 1), every, 200, {}});
}

void TestWebServer::AnswerStatus(const std::string& path, int status) {
  SetRule(path, Rule{Kind::Status, 0, {}, status, {}});
}

void TestWebServer::CloseAfter(const std::string& path, std::size_t bytes) {
  SetRule(path, Rule{Kind::Close, bytes, {}, 200, {}});
}

void TestWebServer::DeclareLength(const std::string& path, std::size_t declaredLength) {
  SetRule(path, Rule{Kind::Length, declaredLength, {}, 200, {}});
}

void TestWebServer::Chunked(const std::string& path) {
  SetRule(path, Rule{Kind::Chunked, 0, {}, 200, {}});
}

void TestWebServer::CloseWithoutLength(const std::string& path, std::size_t bytes) {
  SetRule(path, Rule{Kind::CloseNoLength, bytes, {}, 200, {}});
}

void TestWebServer::ChunkedCloseAfter(const std::string& path, std::size_t bytes) {
  SetRule(path, Rule{Kind::ChunkedClose, bytes, {}, 200, {}});
}

void TestWebServer::Redirect(const std::string& path, const std::string& location) {
  SetRule(path, Rule{Kind::Redirect, 0, {}, 302, location});
}

// Only GET requests use up `answers`; 0 mends the path on the very next one.
void TestWebServer::MendAfter(const std::string& path, int answers) {
  std::lock_guard guard(lock_);
  mendAfter_[path] = answers;
}

// Removes the rule only: bytes from ServeBytes and a pending MendAfter stay.
void TestWebServer::Clear(const std::string& path) {
  std::lock_guard guard(lock_);
  rules_.erase(path);
}

// These bytes win over a file at the same path, and the path's rule still shapes how they are
// sent.
void TestWebServer::ServeBytes(const std::string& path, std::string bytes) {
  std::lock_guard guard(lock_);
  memory_[path] = std::move(bytes);
}

int TestWebServer::RequestCount(const std::string& path) const {
  std::lock_guard guard(lock_);
  auto it = counts_.find(path);
  return it == counts_.end() ? 0 : it->second;
}

int TestWebServer::TotalRequests() const {
  std::lock_guard guard(lock_);
  return total_;
}

std::optional<std::string> TestWebServer::Body(const std::string& path) const {
  {
    std::lock_guard guard(lock_);
    if (auto it = memory_.find(path); it != memory_.end()) return it->second;
  }
  // The leading "/" must go, because joining an absolute path onto `root_` would replace it.
  const std::filesystem::path relative = std::filesystem::path(path).relative_path();
  for (const auto& part : relative) {
    if (part == "..") return std::nullopt;
  }
  if (root_.empty()) return std::nullopt;
  return host::ReadWholeFile(root_ / relative);
}

// wait_for returns the predicate's value, true once `stopped_` is set, so the result is inverted.
// The mutex is released while waiting, so other requests go on meanwhile.
bool TestWebServer::Pause(std::chrono::milliseconds duration) {
  std::unique_lock guard(lock_);
  return !stopping_.wait_for(guard, duration, [this] { return stopped_; });
}

}  // namespace testing_support
