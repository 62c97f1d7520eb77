// Levelled log on stderr with in-memory captures for tests.
#include "host/core/Log.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace host {
namespace {

// Sends each log line to the live captures and, from a threshold level up, to stderr. One mutex
// guards the capture list and the recorded lines, while the print threshold and the lowest
// captured level are atomics, so Wants can answer without locking. Captures register on
// construction and unregister on destruction, and both steps, like RecordFrom, recompute the
// captured level under the lock. The shared state sits in function-local statics, so it exists on
// first use, even from another file's static initialiser.
std::mutex& LogMutex() {
  static std::mutex m;
  return m;
}

std::vector<LogCapture*>& Captures() {
  static std::vector<LogCapture*> captures;
  return captures;
}

// Runs once, when Threshold is first used, so later changes to the environment have no effect. An
// unrecognised TILES_LOG value falls through to the default.
LogLevel InitialLevel() {
  if (const char* env = std::getenv("TILES_LOG")) {
    if (std::strcmp(env, "debug") == 0) return LogLevel::Debug;
    if (std::strcmp(env, "info") == 0) return LogLevel::Info;
    if (std::strcmp(env, "warning") == 0) return LogLevel::Warning;
    if (std::strcmp(env, "error") == 0) return LogLevel::Error;
  }
  return std::getenv("TILES_TEST") != nullptr ? LogLevel::Warning : LogLevel::Info;
}

std::atomic<LogLevel>& Threshold() {
  static std::atomic<LogLevel> level{InitialLevel()};
  return level;
}

// The lowest level any live capture records (past Error when none), kept apart so that Wants
// need not take the lock.
std::atomic<int>& CapturedFrom() {
  static std::atomic<int> lowest{static_cast<int>(LogLevel::Error) + 1};
  return lowest;
}

// Call with the log lock held.
void UpdateCapturedFrom() {
  // Recomputed over the whole list because removing a capture can raise the result. Captures
  // recording from 1 and 2 give 1; with none the result is 4, which no level reaches.
  int lowest = static_cast<int>(LogLevel::Error) + 1;
  for (const LogCapture* capture : Captures()) lowest = std::min(lowest, capture->Lowest());
  CapturedFrom().store(lowest);
}

}  // namespace

namespace Log {

void Write(LogLevel level, std::string_view text) {
  std::lock_guard<std::mutex> lock(LogMutex());
  // Captures are served before the threshold test, so they also receive lines that are not
  // printed.
  for (LogCapture* capture : Captures()) capture->Add(level, text);
  if (level >= Threshold().load()) {
    // The view need not end in a null byte, so its length goes in as the precision.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(text.size()),
                 text.data());
  }
}

void SetLevel(LogLevel level) {
  Threshold().store(level);
}
LogLevel GetLevel() {
  return Threshold().load();
}
bool Wants(LogLevel level) {
  // With the threshold at Error (3) and one capture recording from Info (1), Info is wanted and
  // Debug is not.
  return level >= Threshold().load() || static_cast<int>(level) >= CapturedFrom().load();
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

}  // namespace Log

LogCapture::LogCapture() {
  std::lock_guard<std::mutex> lock(LogMutex());
  Captures().push_back(this);
  UpdateCapturedFrom();
}

LogCapture::~LogCapture() {
  std::lock_guard<std::mutex> lock(LogMutex());
  auto& all = Captures();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  UpdateCapturedFrom();
}

void LogCapture::RecordFrom(LogLevel lowest) {
  std::lock_guard<std::mutex> lock(LogMutex());
  lowest_ = lowest;
  UpdateCapturedFrom();
}

// Takes no lock, because Write already holds it and the mutex is not recursive.
void LogCapture::Add(LogLevel level, std::string_view text) {
  if (level < lowest_) return;
  lines_.push_back({level, std::string(text)});
}

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard<std::mutex> lock(LogMutex());
  // The copy is made under the lock, so the caller can read it while other threads keep logging.
  return lines_;
}

bool LogCapture::Contains(std::string_view fragment) const {
  // Locking is left to Count; one thread must not lock this mutex twice.
  return Count(fragment) > 0;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  std::lock_guard<std::mutex> lock(LogMutex());
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.level == level && l.text.find(fragment) != std::string::npos;
  });
}

int LogCapture::Count(std::string_view fragment) const {
  std::lock_guard<std::mutex> lock(LogMutex());
  return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.text.find(fragment) != std::string::npos;
  }));
}

void LogCapture::Clear() {
  std::lock_guard<std::mutex> lock(LogMutex());
  lines_.clear();
}

}  // namespace host
