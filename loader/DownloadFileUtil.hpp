// The download service of the level loader and the picture cache: retries on stalls, and a
// process-wide cache of finished downloads.
#pragma once

#include <string>

#include "host/core/Singleton.hpp"
#include "host/net/Types.hpp"
#include "loader/Types.hpp"

class DownloadFileUtil : public host::SingletonMono<DownloadFileUtil> {
 public:
  // Fetches `url` (nothing at all for an empty one). A download that makes no progress for
  // about `secondTimeout` seconds is dropped and tried again, up to `maxRetry` more times;
  // `resultCallback` then gets the finished download (whose error text the receiver checks) or,
  // when every attempt stalled or failed, the last failed download or null. `processCallback`
  // gets the progress. A download already in the cache is answered at once.
  void OnDownloadFile(const std::string& url, DownloadResultCallback resultCallback,
                      DownloadProgressCallback processCallback, float secondTimeout, int maxRetry,
                      host::net::RequestOptions options = {});

  // Keeps one instance: a second one (from another scene) removes itself.
  void Start() override;

 private:
  host::Routine Attempt(std::string url, DownloadResultCallback resultCallback,
                        DownloadProgressCallback processCallback, float secondTimeout, int maxRetry,
                        int attempt, host::net::RequestOptions options);
};
