// The download worker: HTTP(S) GETs on libcurl and local file reads, all off the main thread.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/core/Singleton.hpp"
#include "host/net/Types.hpp"
#include "host/net/WebRequest.hpp"

namespace host::net {

// One worker thread drives every transfer; routines poll the handles they got from Get. The
// worker starts with the first request and stops (cancelling what runs) at process teardown.
class HttpClient : public Singleton<HttpClient> {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a GET of `url` (resolved on the content base and checked by UrlPolicy). A refused
  // address gives a handle that is already done with the refusal as its error text.
  static std::shared_ptr<WebRequest> Get(std::string_view url, RequestOptions options = {});
  // Starts a POST of `body` to an http or https `url` (checked as for Get; local files are
  // refused). The answer's body is kept for error statuses too.
  static std::shared_ptr<WebRequest> Post(std::string_view url, std::string body,
                                          RequestOptions options = {});
  // Wakes the worker so it sees a disposed handle at once (callable any time).
  static void Cancel();

  // Requests started since the process state was last reset (refused ones not counted).
  static int StartedCount();

 private:
  struct Pending {
    std::shared_ptr<WebRequest> request;
    RequestOptions options;
    bool post = false;
    std::string body;
  };
  struct Transfer;

  static std::shared_ptr<WebRequest> Begin(std::string_view url, RequestOptions options, bool post,
                                           std::string body);
  void Start(Pending pending);
  void Wake();
  void Run();
  void ReadLocalFile(const Pending& pending);

  std::mutex lock_;
  std::vector<Pending> pending_;
  bool stop_ = false;
  void* multi_ = nullptr;  // CURLM*, used by the worker (and curl_multi_wakeup)
  std::thread worker_;
  int started_ = 0;
};

}  // namespace host::net
