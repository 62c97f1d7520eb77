// A web server on loopback for download tests: serves a folder and misbehaves on request.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace testing_support {

// Listens on 127.0.0.1 at a free port from construction to destruction. Every path is served
// from `root` unless a rule for that path (the URL path, e.g. "/songs/a.mid") says otherwise.
// Stalled answers are released when the server stops, so no test waits on them.
class TestWebServer {
 public:
  explicit TestWebServer(std::filesystem::path root);
  ~TestWebServer();
  TestWebServer(const TestWebServer&) = delete;
  TestWebServer& operator=(const TestWebServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>/".
  std::string BaseUrl() const;
  // BaseUrl() + path without its leading "/".
  std::string Url(const std::string& path) const;

  // Per-path behaviours; a new rule replaces the path's earlier one.
  void StallAfter(const std::string& path, std::size_t bytes);
  void Trickle(const std::string& path, std::size_t chunkBytes, std::chrono::milliseconds every);
  void AnswerStatus(const std::string& path, int status);
  void CloseAfter(const std::string& path, std::size_t bytes);
  void DeclareLength(const std::string& path, std::size_t declaredLength);
  void Chunked(const std::string& path);  // no Content-Length at all
  // Body cut short where the client cannot see it from a length: no Content-Length and the
  // connection closed after `bytes`; or chunked, dropped after `bytes` before the last chunk.
  void CloseWithoutLength(const std::string& path, std::size_t bytes);
  void ChunkedCloseAfter(const std::string& path, std::size_t bytes);
  void Redirect(const std::string& path, const std::string& location);
  void Clear(const std::string& path);
  // After `answers` more requests for `path` as set now, its rule and bytes are dropped: from
  // then on the folder's file is served (a server that mends itself while the game waits).
  void MendAfter(const std::string& path, int answers);
  // Serves `bytes` at `path` without a file.
  void ServeBytes(const std::string& path, std::string bytes);

  // POSTs: the handler gets the body and the request's headers (names in lower case) and
  // answers a status and a JSON body; a status of 0 holds the answer until the server stops.
  struct PostAnswer {
    int status = 200;
    std::string body;
  };
  using PostHandler = std::function<PostAnswer(const std::string& body,
                                               const std::map<std::string, std::string>& headers)>;
  void OnPost(const std::string& path, PostHandler handler);

  int RequestCount(const std::string& path) const;
  int TotalRequests() const;

 private:
  enum class Kind {
    Normal,
    Stall,
    Trickle,
    Status,
    Close,
    Length,
    Chunked,
    Redirect,
    CloseNoLength,
    ChunkedClose
  };
  struct Rule {
    Kind kind = Kind::Normal;
    std::size_t bytes = 0;
    std::chrono::milliseconds every{0};
    int status = 200;
    std::string location;
  };

  void SetRule(const std::string& path, Rule rule);
  std::optional<std::string> Body(const std::string& path) const;
  // Sleeps up to `duration`; false when the server is stopping.
  bool Pause(std::chrono::milliseconds duration);

  std::filesystem::path root_;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex lock_;
  std::condition_variable stopping_;
  bool stopped_ = false;
  std::map<std::string, Rule> rules_;
  std::map<std::string, PostHandler> posts_;
  std::map<std::string, std::string> memory_;
  std::map<std::string, int> counts_;
  std::map<std::string, int> mendAfter_;
  int total_ = 0;
};

}  // namespace testing_support
