// The attempt routine: stall counting at one check per tenth of a second, retries, the cache.
#include "loader/DownloadFileUtil.hpp"

#include <chrono>

#include "host/core/Log.hpp"
#include "host/net/HttpClient.hpp"
#include "host/net/UrlPolicy.hpp"
#include "loader/ResourceLoaderManager.hpp"

void DownloadFileUtil::Start() {
  if (Instance() != this) {
    gameObject().world().Destroy(&gameObject());
    return;
  }
  // Downloads run on this object's routines, so it must outlive scene changes.
  gameObject().world().DontDestroyOnLoad(&gameObject());
}

void DownloadFileUtil::OnDownloadFile(const std::string& url, DownloadResultCallback resultCallback,
                                      DownloadProgressCallback processCallback, float secondTimeout,
                                      int maxRetry, host::net::RequestOptions options) {
  if (url.empty()) return;
  if (secondTimeout < 0.0f) secondTimeout = 1.0f;
  StartCoroutine(Attempt(url, std::move(resultCallback), std::move(processCallback), secondTimeout,
                         maxRetry, 0, std::move(options)));
}

host::Routine DownloadFileUtil::Attempt(std::string url, DownloadResultCallback resultCallback,
                                        DownloadProgressCallback processCallback,
                                        float secondTimeout, int maxRetry, int attempt,
                                        host::net::RequestOptions options) {
  auto progress = [&](float value) {
    if (processCallback) processCallback(value);
  };
  if (WebRequestPtr cached = ResourceLoaderManager::Instance().GetWWW(url)) {
    if (resultCallback) resultCallback(cached);
    progress(1.0f);
    co_return;
  }

  // An address the policy refuses is refused again on every try: it is not retried.
  const bool refused = !host::net::UrlPolicy::Check(url, options.localRoot).allowed;
  WebRequestPtr request = host::net::HttpClient::Get(url, options);
  // Stalls are measured on the wall clock in every clock mode: a headless run's fast frames
  // must not make a slow server look stalled. The request is looked at every frame, so a
  // finished one is taken in the frame it finishes.
  using WallClock = std::chrono::steady_clock;
  const auto stallLimit = std::chrono::duration<double>(secondTimeout);
  auto lastMove = WallClock::now();
  float lastProgress = 0.0f;
  bool failed = false;
  while (!request->isDone()) {
    const float now = request->progress();
    if (now != lastProgress) {
      lastProgress = now;
      lastMove = WallClock::now();
    } else if (WallClock::now() - lastMove > stallLimit) {
      failed = true;
      break;
    }
    progress(lastProgress);
    co_await host::NextFrame{};
  }
  // A download that ended with an error counts as a failed attempt, however fast it failed.
  if (request->isDone() && !request->error().empty()) failed = true;

  if (!failed) {
    ResourceLoaderManager::Instance().AddWWW(url, request);
    if (resultCallback) resultCallback(request);
    co_return;
  }
  const bool stalled = !request->isDone();
  if (stalled) {
    host::Log::Warning("Download stalled, attempt " + std::to_string(attempt + 1) + ": " + url);
  } else {
    host::Log::Warning("Download failed, attempt " + std::to_string(attempt + 1) + ": " + url +
                       ": " + request->error());
  }
  // A stalled transfer would otherwise hold its connection for as long as the server does.
  request->Dispose();
  if (attempt < maxRetry && !refused) {
    StartCoroutine(Attempt(std::move(url), std::move(resultCallback), std::move(processCallback),
                           secondTimeout, maxRetry, attempt + 1, std::move(options)));
    co_return;
  }
  if (resultCallback) resultCallback(stalled ? nullptr : request);
}
