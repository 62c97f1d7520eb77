// The engine's analytics service: every custom event becomes one JSON line in a local file of
// the data folder (rotated at a size limit); when sending is switched on and a backend is set,
// events are also sent in batches between runs, and dropped rather than kept when that fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/analytics/AnalyticsEvent.hpp"
#include "host/analytics/IAnalyticsUploader.hpp"
#include "host/core/Singleton.hpp"

namespace host {

class Engine;

class AnalyticsService : public Singleton<AnalyticsService> {
 public:
  // Settings-store key (int): 1 sends events to the backend; 0, the default, keeps them local.
  static constexpr std::string_view kSendingKey = "ANALYTICS_SENDING";
  static constexpr std::string_view kFolder = "analytics";
  static constexpr std::string_view kFileName = "events.jsonl";
  static constexpr std::string_view kOldFileName = "events.1.jsonl";
  static constexpr std::size_t kMaxFileBytes = 1024 * 1024;
  static constexpr std::size_t kBatchSize = 50;
  static constexpr std::size_t kMaxQueued = 500;
  static constexpr double kSendInterval = 30.0;

  AnalyticsService();
  ~AnalyticsService();
  AnalyticsService(const AnalyticsService&) = delete;
  AnalyticsService& operator=(const AnalyticsService&) = delete;

  // Sends from the engine's input phase every kSendInterval seconds of real time.
  void Install(Engine& engine);

  // The custom-event call. An empty name is refused (logged, false).
  bool CustomEvent(std::string_view name, const AnalyticsParameters& parameters = {});

  // <data folder>/analytics/events.jsonl, and the one older file it rotates into.
  static std::filesystem::path FilePath();
  static std::filesystem::path OldFilePath();
  // Size at which the file is rotated (a setting for tests).
  std::size_t maxFileBytes = kMaxFileBytes;

  // The backend; none by default (local file only).
  void SetUploader(std::shared_ptr<IAnalyticsUploader> uploader);
  bool HasUploader() const { return uploader_ != nullptr; }
  // The setting of kSendingKey.
  static bool SendingEnabled();
  static void SetSendingEnabled(bool on);
  // True while the game must not be disturbed (a run is on): nothing is sent then.
  std::function<bool()> isBusy;

  // Sends one batch now when sending is on, a backend is set, nothing is in flight, the game
  // is not busy and the network is reachable. When offline the queued events are dropped.
  void SendNow();
  // Called by the installed hook with the real time; sends when the interval has passed.
  void Pump(double now);

  std::size_t queued() const { return queue_.size(); }
  // Events recorded since the service started.
  std::int64_t recordedEvents() const { return sequence_; }
  std::int64_t sentEvents() const;
  std::int64_t droppedEvents() const;
  bool inFlight() const;

 private:
  struct Shared;
  void Append(const AnalyticsEvent& event);
  void Drop(std::size_t count, const std::string& why);

  std::shared_ptr<Shared> shared_;
  std::shared_ptr<IAnalyticsUploader> uploader_;
  std::deque<AnalyticsEvent> queue_;
  std::string installationId_;
  std::int64_t sequence_ = 0;
  double lastSend_ = 0.0;
  bool warnedFile_ = false;
  bool checkedEnd_ = false;
};

}  // namespace host
