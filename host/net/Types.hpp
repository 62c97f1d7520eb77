// Records of the download layer: what a request may do and what the address check decided.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace host::net {

class WebRequest;

// Limits of one request.
struct RequestOptions {
  // Bodies larger than this fail with an error text instead of filling memory.
  std::size_t maxBytes = std::size_t{512} * 1024 * 1024;
  // Redirects followed before the request fails (http and https targets only).
  int maxRedirects = 8;
  // Seconds allowed for connecting; the transfer itself has no overall time limit, since callers
  // watch for stalls and a slow download that keeps moving must finish.
  long connectTimeoutSeconds = 20;
  // A file:// address is also allowed inside this folder (the game's own stored copies). Empty:
  // only the content folder, when the content base is a local folder.
  std::filesystem::path localRoot;
  // Seconds the whole transfer may take (0: no limit). Calls to a game server set one, since
  // nobody watches them for stalls.
  long timeoutSeconds = 0;
  // Extra request header lines ("Name: value").
  std::vector<std::string> headers;
  // Called once when the request is done, on the worker thread (or at once on the calling
  // thread for a refused address); it may only read the request and hand work on.
  std::function<void(const WebRequest&)> onDone;
};

// The outcome of checking an address before it is fetched.
struct UrlCheck {
  bool allowed = false;
  std::string url;     // the absolute address to fetch (relative ones resolved on the base)
  std::string reason;  // why it was refused
};

}  // namespace host::net
