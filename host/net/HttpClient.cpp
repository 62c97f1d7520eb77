// The libcurl multi loop of the download worker, the local file reader and the error texts.
#include "host/net/HttpClient.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <system_error>

#include "host/core/Log.hpp"
#include "host/net/UrlPolicy.hpp"

namespace fs = std::filesystem;

namespace host::net {

namespace {

// Whether an http(s) address names this machine: 127.x.x.x, localhost or [::1].
bool IsLoopbackUrl(const std::string& url) {
  const std::size_t start = url.find("://");
  if (start == std::string::npos) return false;
  std::string host = url.substr(start + 3);
  host = host.substr(0, host.find_first_of("/?#"));
  if (const auto at = host.rfind('@'); at != std::string::npos) host = host.substr(at + 1);
  // Tested before the port is cut off: cutting at the first ':' would leave only "[" of this
  // address.
  if (host.starts_with("[::1]")) return true;
  host = host.substr(0, host.find(':'));
  if (host == "localhost") return true;
  // An IPv4 literal in 127.0.0.0/8: four numbers, the first 127 (not a name that starts so).
  int parts = 0;
  std::size_t at = 0;
  // The "<=" gives a trailing dot its own empty part, so "127.0.0.1." is refused. Otherwise the
  // last part moves `at` past the end and the loop stops.
  while (at <= host.size()) {
    const std::size_t dot = std::min(host.find('.', at), host.size());
    const std::string part = host.substr(at, dot - at);
    if (part.empty() || part.size() > 3 ||
        !std::all_of(part.begin(), part.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
      return false;
    }
    if (parts == 0 && part != "127") return false;
    ++parts;
    at = dot + 1;
  }
  // Short forms do not count: "127.1" has two parts and gives false.
  return parts == 4;
}

constexpr const char* kCancelled = "The download was cancelled";

// The flag keeps libcurl's process-wide setup to one run, however often a client is constructed.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Called for statuses from 400 up only, so the default has two groups to tell apart: 418 gives
// "Client Error", 520 gives "Server Error".
const char* ReasonPhrase(long status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 410:
      return "Gone";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return status >= 500 ? "Server Error" : "Client Error";
  }
}

std::string TooLarge(std::size_t limit) {
  return "The download is larger than the limit of " + std::to_string(limit) + " bytes";
}

}  // namespace

// The state of one curl transfer. Curl holds raw pointers into it (error buffer, callback data,
// POST body), so it must not move or die before its easy handle is cleaned up; Run therefore keeps
// each one behind a unique_ptr.
struct HttpClient::Transfer {
  std::shared_ptr<WebRequest> request;
  std::string body;  // a POST's body, alive while curl sends it
  curl_slist* headers = nullptr;
  std::size_t maxBytes = 0;
  bool tooLarge = false;
  CURL* easy = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // Returning fewer bytes than were offered makes curl fail the transfer, and `tooLarge` lets Run
  // report the limit instead of a write error. With a limit of 100 and 90 bytes held, a chunk of
  // 20 is dropped whole, while one of 10 still fits.
  static size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (self->request->bytes().size() + n > self->maxBytes) {
      self->tooLarge = true;
      return 0;  // fails the transfer
    }
    self->request->AddBody(data, n);
    return n;
  }
  // A nonzero return makes curl abort, which is how a disposed request stops in mid-transfer. The
  // total is 0 while the length is unknown, and the expected size is then left alone.
  static int Progress(void* user, curl_off_t total, curl_off_t /*now*/, curl_off_t, curl_off_t) {
    auto* self = static_cast<Transfer*>(user);
    if (total > 0) self->request->SetExpected(static_cast<std::uint64_t>(total));
    return self->request->isDisposed() ? 1 : 0;
  }
};

HttpClient::HttpClient() {
  GlobalInit();
}

// The order matters. The stop flag is set in its own scope because Wake takes the same lock; the
// join waits until Run has removed its easy handles; only then can the multi handle go. Requests
// the worker never picked up are finished here, so their pollers see them done.
HttpClient::~HttpClient() {
  {
    std::lock_guard guard(lock_);
    stop_ = true;
  }
  Wake();
  if (worker_.joinable()) worker_.join();
  for (Pending& pending : pending_) pending.request->Finish(0, kCancelled);
  if (multi_ != nullptr) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::shared_ptr<WebRequest> HttpClient::Get(std::string_view url, RequestOptions options) {
  return Begin(url, std::move(options), false, {});
}

std::shared_ptr<WebRequest> HttpClient::Post(std::string_view url, std::string body,
                                             RequestOptions options) {
  return Begin(url, std::move(options), true, std::move(body));
}

std::shared_ptr<WebRequest> HttpClient::Begin(std::string_view url, RequestOptions options,
                                              bool post, std::string body) {
  UrlCheck check = UrlPolicy::Check(url, options.localRoot);
  if (check.allowed && post && UrlPolicy::SchemeOf(check.url) == "file") {
    check.allowed = false;
    check.reason = "A POST needs an http:// or https:// address";
  }
  // A test run (TILES_TEST set) talks to this machine only, wherever it was started from: an
  // address elsewhere is refused before any name is looked up.
  if (check.allowed && std::getenv("TILES_TEST") != nullptr && !IsLoopbackUrl(check.url)) {
    const std::string scheme = UrlPolicy::SchemeOf(check.url);
    if (scheme == "http" || scheme == "https") {
      check.allowed = false;
      check.reason = "A test reaches addresses on this machine only, not " + check.url;
    }
  }
  auto request = std::make_shared<WebRequest>(check.url);
  // Set before Finish or Start can run, since either may complete the request at once, and before
  // `options` is moved into the Pending record.
  request->SetOnDone(std::move(options.onDone));
  if (!check.allowed) {
    Log::Warning("Download refused: " + check.reason);
    request->Finish(0, check.reason);
    return request;
  }
  Instance().Start(Pending{request, std::move(options), post, std::move(body)});
  return request;
}

void HttpClient::Cancel() {
  if (HasInstance()) Instance().Wake();
}

int HttpClient::StartedCount() {
  return HasInstance() ? Instance().started_ : 0;
}

// The multi handle is created before the thread, so Run can read it once and keep it. The first
// request needs no wake-up, because the new worker looks at `pending_` before it first waits.
void HttpClient::Start(Pending pending) {
  ++started_;
  {
    std::lock_guard guard(lock_);
    if (multi_ == nullptr) multi_ = curl_multi_init();
    pending_.push_back(std::move(pending));
  }
  if (!worker_.joinable()) {
    worker_ = std::thread([this] { Run(); });
  } else {
    Wake();
  }
}

// Must not be called with `lock_` held, as the mutex is not recursive. Before the first Start
// there is no multi handle and nothing to wake.
void HttpClient::Wake() {
  std::lock_guard guard(lock_);
  if (multi_ != nullptr) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

// Runs in full on the worker thread between two rounds of curl, so running transfers wait for it.
// Each way out calls Finish exactly once, and an empty file succeeds with an empty body.
void HttpClient::ReadLocalFile(const Pending& pending) {
  WebRequest& request = *pending.request;
  const fs::path path = UrlPolicy::PathOfFileUrl(request.url());
  std::error_code ec;
  if (const fs::file_type type = fs::status(path, ec).type(); type != fs::file_type::regular) {
    const char* what = type == fs::file_type::not_found   ? " does not exist"
                       : type == fs::file_type::directory ? " is a folder, not a file"
                                                          : " is not a regular file";
    request.Finish(0, "Couldn't read a file:// file: " + path.string() + what);
    return;
  }
  const auto size = fs::file_size(path, ec);
  if (ec) {
    request.Finish(0, "Couldn't read a file:// file: " + ec.message());
    return;
  }
  if (size > pending.options.maxBytes) {
    request.Finish(0, TooLarge(pending.options.maxBytes));
    return;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    request.Finish(0, "Couldn't read a file:// file: " + path.string());
    return;
  }
  request.SetExpected(size);
  request.body_.reserve(static_cast<std::size_t>(size));
  char chunk[64 * 1024];
  while (in && !request.isDisposed()) {
    in.read(chunk, sizeof chunk);
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    // The size was checked above, but the file may have grown since, so the limit is applied to
    // the bytes really read.
    if (request.body_.size() + static_cast<std::size_t>(got) > pending.options.maxBytes) {
      request.Finish(0, TooLarge(pending.options.maxBytes));
      return;
    }
    request.AddBody(chunk, static_cast<std::size_t>(got));
  }
  if (request.isDisposed()) {
    request.Finish(0, kCancelled);
  } else if (in.bad()) {
    request.Finish(0, "Couldn't read a file:// file: " + path.string());
  } else {
    request.Finish(0, "");
  }
}

void HttpClient::Run() {
  CURLM* multi = nullptr;
  {
    std::lock_guard guard(lock_);
    multi = static_cast<CURLM*>(multi_);
  }
  std::vector<std::unique_ptr<Transfer>> active;
  // Ends one transfer and picks its error text. Disposal and the size limit come first, because
  // curl reports their effects as its own abort or write errors. An HTTP error status arrives with
  // CURLE_OK, so it is tested last and its body is kept.
  auto finish = [&](Transfer& transfer, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    std::string error;
    WebRequest& request = *transfer.request;
    if (request.isDisposed()) {
      error = kCancelled;
    } else if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      error = TooLarge(transfer.maxBytes);
    } else if (code != CURLE_OK) {
      error = transfer.errorBuffer[0] != '\0' ? transfer.errorBuffer : curl_easy_strerror(code);
    } else if (status >= 400) {
      error = "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status);
    }
    // Curl wants the easy handle out of the multi handle before cleanup, and the header list alive
    // until then. The null `easy` marks the transfer as ended for the loops below.
    curl_multi_remove_handle(multi, transfer.easy);
    curl_easy_cleanup(transfer.easy);
    transfer.easy = nullptr;
    curl_slist_free_all(transfer.headers);
    transfer.headers = nullptr;
    request.Finish(status, std::move(error));
  };

  for (;;) {
    std::vector<Pending> incoming;
    {
      std::lock_guard guard(lock_);
      // Requests still in `pending_` stay there for the destructor to finish.
      if (stop_) break;
      incoming.swap(pending_);
    }
    for (Pending& pending : incoming) {
      if (UrlPolicy::SchemeOf(pending.request->url()) == "file") {
        ReadLocalFile(pending);
        continue;
      }
      auto transfer = std::make_unique<Transfer>();
      transfer->request = pending.request;
      transfer->maxBytes = pending.options.maxBytes;
      CURL* easy = curl_easy_init();
      transfer->easy = easy;
      curl_easy_setopt(easy, CURLOPT_URL, pending.request->url().c_str());
      curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
      curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(pending.options.maxRedirects));
      curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, pending.options.connectTimeoutSeconds);
      // Lets curl refuse early when the server announces too large a body; Write catches bodies
      // whose length is not known beforehand.
      curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                       static_cast<curl_off_t>(pending.options.maxBytes));
      curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(easy, CURLOPT_USERAGENT, "Tiles");
      curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Write);
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
      curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
      curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::Progress);
      curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
      curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
      if (pending.options.timeoutSeconds > 0) {
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, pending.options.timeoutSeconds);
      }
      for (const std::string& line : pending.options.headers) {
        transfer->headers = curl_slist_append(transfer->headers, line.c_str());
      }
      if (pending.post) {
        // Moved before data() is taken, since curl keeps the pointer and a short string's bytes
        // move with the object. The explicit size below lets a body contain zero bytes.
        transfer->body = std::move(pending.body);
        // Answers to a POST are not followed elsewhere: a redirect would turn it into a GET.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, transfer->body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(transfer->body.size()));
        // No "Expect: 100-continue" round trip for small bodies.
        transfer->headers = curl_slist_append(transfer->headers, "Expect:");
      }
      if (transfer->headers != nullptr)
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
      curl_multi_add_handle(multi, easy);
      active.push_back(std::move(transfer));
    }

    int running = 0;
    curl_multi_perform(multi, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      Transfer* transfer = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
      // Read before `finish`, because removing the handle makes `message` invalid.
      const CURLcode code = message->data.result;
      finish(*transfer, code);
    }
    // Disposed handles leave at once, without waiting for their next byte.
    for (auto& transfer : active) {
      if (transfer->easy != nullptr && transfer->request->isDisposed()) {
        finish(*transfer, CURLE_ABORTED_BY_CALLBACK);
      }
    }
    // Erased only after both loops, so no transfer is destroyed while `active` is being walked.
    std::erase_if(active, [](const auto& transfer) { return transfer->easy == nullptr; });
    // Sleeps until there is network activity, a wake-up or 100 ms have passed. A wake-up sent
    // while the worker is busy is not lost: it makes the next poll return at once.
    curl_multi_poll(multi, nullptr, 0, 100, nullptr);
  }

  // Reached only after a stop. Curl's side is released before Finish, which may run the request's
  // callback on this thread.
  for (auto& transfer : active) {
    if (transfer->easy != nullptr) {
      curl_multi_remove_handle(multi, transfer->easy);
      curl_easy_cleanup(transfer->easy);
      transfer->easy = nullptr;
      curl_slist_free_all(transfer->headers);
      transfer->headers = nullptr;
      transfer->request->Finish(0, kCancelled);
    }
  }
}

}  // namespace host::net
