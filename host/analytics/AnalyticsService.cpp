// Local analytics file with rotation, and batched sending that never waits on the network.
#include "host/analytics/AnalyticsService.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Settings.hpp"

namespace host {

// What a batch's answer may touch after the service is gone: it only counts.
struct AnalyticsService::Shared {
  std::atomic<bool> inFlight{false};
  std::atomic<std::int64_t> sent{0};
  std::atomic<std::int64_t> dropped{0};
};

AnalyticsService::AnalyticsService() : shared_(std::make_shared<Shared>()) {}
AnalyticsService::~AnalyticsService() = default;

void AnalyticsService::Install(Engine& engine) {
  engine.AddPhaseHook(FramePhase::Input, [&engine] {
    if (AnalyticsService::HasInstance()) {
      AnalyticsService::Instance().Pump(engine.clock().realtimeSinceStartup());
    }
  });
}

std::filesystem::path AnalyticsService::FilePath() {
  return Platform::DataFolder() / kFolder / kFileName;
}

std::filesystem::path AnalyticsService::OldFilePath() {
  return Platform::DataFolder() / kFolder / kOldFileName;
}

bool AnalyticsService::SendingEnabled() {
  return Settings::GetInt(kSendingKey, 0) == 1;
}

void AnalyticsService::SetSendingEnabled(bool on) {
  Settings::SetInt(kSendingKey, on ? 1 : 0);
  Settings::Save();
}

void AnalyticsService::SetUploader(std::shared_ptr<IAnalyticsUploader> uploader) {
  uploader_ = std::move(uploader);
}

bool AnalyticsService::CustomEvent(std::string_view name, const AnalyticsParameters& parameters) {
  if (name.empty()) {
    Log::Error("An analytics event needs a name");
    return false;
  }
  if (installationId_.empty()) installationId_ = Platform::DeviceUniqueId();
  AnalyticsEvent event;
  event.name = std::string(name);
  event.parameters = parameters;
  event.timeMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
  event.sequence = ++sequence_;
  event.installationId = installationId_;
  Append(event);
  // Only what may be sent is queued, so a switched-off game keeps nothing in memory.
  if (SendingEnabled() && uploader_ != nullptr) {
    if (queue_.size() >= kMaxQueued) {
      queue_.pop_front();
      shared_->dropped.fetch_add(1);
    }
    queue_.push_back(std::move(event));
  }
  return true;
}

void AnalyticsService::Append(const AnalyticsEvent& event) {
  const std::filesystem::path path = FilePath();
  const std::string line = event.ToJsonLine() + "\n";
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  // One older file is kept; the one before it goes.
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size + line.size() > maxFileBytes && size > 0) {
    std::filesystem::rename(path, OldFilePath(), ec);
    if (ec) {
      Log::Warning("Analytics file could not be rotated: " + ec.message());
      std::filesystem::remove(path, ec);
    }
  }
  // Appended, not rewritten: a crash can cut only the last line. The first write of a run
  // ends such a line first, so only the cut event is lost, not the next one too.
  // Opened without blocking and only as a regular file: a FIFO in its place must not hold the
  // frame in open().
  const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd >= 0) ::close(fd);
    if (!warnedFile_) {
      warnedFile_ = true;
      Log::Warning("Analytics events cannot be written to " + path.string() +
                   (fd < 0 ? std::string(": ") + std::strerror(errno) : ": not a regular file"));
    }
    return;
  }
  std::string out;
  if (!checkedEnd_) {
    checkedEnd_ = true;
    char last = '\n';
    if (info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n') {
      out += '\n';
    }
  }
  out += line;
  std::size_t done = 0;
  bool failed = false;
  while (done < out.size()) {
    const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed = true;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (failed && !warnedFile_) {
    warnedFile_ = true;
    Log::Warning("Analytics events cannot be written to " + path.string());
  }
}

void AnalyticsService::Drop(std::size_t count, const std::string& why) {
  shared_->dropped.fetch_add(static_cast<std::int64_t>(count));
  Log::Info("Analytics: " + std::to_string(count) + " events not sent (" + why + ")");
}

void AnalyticsService::SendNow() {
  if (queue_.empty() || uploader_ == nullptr || shared_->inFlight.load()) return;
  if (!SendingEnabled()) {
    queue_.clear();
    return;
  }
  if (isBusy && isBusy()) return;
  if (Platform::Reachability() == NetworkReachability::NotReachable) {
    Drop(queue_.size(), "offline");
    queue_.clear();
    return;
  }
  std::vector<AnalyticsEvent> batch;
  const std::size_t n = std::min(queue_.size(), kBatchSize);
  batch.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    batch.push_back(std::move(queue_.front()));
    queue_.pop_front();
  }
  shared_->inFlight.store(true);
  std::weak_ptr<Shared> weak = shared_;
  // A batch that fails is dropped: the local file still has every event.
  // The answer may come on a worker thread, so it only counts; nothing is logged there.
  uploader_->Send(std::move(batch), [weak, n](bool sent, const std::string& /*error*/) {
    const std::shared_ptr<Shared> shared = weak.lock();
    if (!shared) return;
    (sent ? shared->sent : shared->dropped).fetch_add(static_cast<std::int64_t>(n));
    shared->inFlight.store(false);
  });
}

void AnalyticsService::Pump(double now) {
  if (now - lastSend_ < kSendInterval) return;
  lastSend_ = now;
  SendNow();
}

std::int64_t AnalyticsService::sentEvents() const {
  return shared_->sent.load();
}

std::int64_t AnalyticsService::droppedEvents() const {
  return shared_->dropped.load();
}

bool AnalyticsService::inFlight() const {
  return shared_->inFlight.load();
}

}  // namespace host
