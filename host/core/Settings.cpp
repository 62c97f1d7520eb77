// The settings store, kept in memory and written as one JSON object by Save.
#include "host/core/Settings.hpp"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "host/core/AtomicFile.hpp"
#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"

namespace host::Settings {
namespace {

// Holds the settings as one JSON object, read from disk on first use and written back only by
// Save. Setters change memory and mark the store dirty; Save writes the file itself or, once
// StartWriteBehind has run, hands the text to the writer thread. Flush then waits for the disk.
// The lock guards only the writer's queue, not the store, so settings calls must not overlap
// between threads. The text is made before it is queued, so the writer never touches the store.
struct Store {
  nlohmann::json values = nlohmann::json::object();
  bool loaded = false;
  bool dirty = false;
};

// A settings file is a few kilobytes; anything far beyond is not one.
constexpr std::uintmax_t kMaxSettingsBytes = 16u << 20;

Store& TheStore() {
  static Store store;
  return store;
}

// The writer thread behind Save: only the newest text waits, as each one replaces the file.
class Writer {
 public:
  // A thread that is still joinable when destroyed ends the process, so it is stopped and joined
  // first.
  ~Writer() { Stop(); }
  bool running() const { return running_; }
  void Start() {
    std::lock_guard lock(mutex_);
    if (running_) return;
    stop_ = false;
    running_ = true;
    thread_ = std::thread([this] { Run(); });
  }
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      if (!running_) return;
      // Stopping doesn't drop work: Run leaves its loop only when no job is pending, so the newest
      // submitted text is still written.
      stop_ = true;
    }
    wake_.notify_all();
    // Joined without the lock, because Run needs the mutex to finish.
    thread_.join();
    std::lock_guard lock(mutex_);
    running_ = false;
  }
  void Submit(std::filesystem::path path, std::string text) {
    {
      std::lock_guard lock(mutex_);
      // Replaces a job that hasn't started. With A being written, submitting B and then C writes
      // only A and C.
      pending_ = Job{std::move(path), std::move(text)};
    }
    wake_.notify_all();
  }
  // True when nothing is waiting and the last write succeeded.
  bool Flush() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough, since a job already taken may still be on its way to disk;
    // busy_ covers that time.
    idle_.wait(lock, [this] { return !pending_ && !busy_; });
    return !failed_.load();
  }
  // Whether the last write failed; the caller then writes again.
  bool failed() const { return failed_.load(); }

 private:
  struct Job {
    std::filesystem::path path;
    std::string text;
  };
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || pending_; });
      if (!pending_) break;  // stopping with nothing left
      Job job = std::move(*pending_);
      pending_.reset();
      busy_ = true;
      // The lock is released during the write so that Submit never waits for the disk.
      lock.unlock();
      const std::string error = WriteFileAtomic(job.path, job.text);
      if (!error.empty()) Log::Error("Settings could not be saved: " + error);
      // Set before busy_ is cleared under the lock, so a waiting Flush sees the result of the
      // write it waited for.
      failed_.store(!error.empty());
      lock.lock();
      busy_ = false;
      if (!pending_) idle_.notify_all();
    }
    idle_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::optional<Job> pending_;
  bool busy_ = false;
  bool stop_ = false;
  bool running_ = false;
  std::atomic<bool> failed_{false};
  std::thread thread_;
};

Writer& TheWriter() {
  static Writer writer;
  return writer;
}

Store& Loaded() {
  Store& s = TheStore();
  if (s.loaded) return s;
  // Set before reading, so a missing or damaged file is tried once and the defaults then stay in
  // force until Unload.
  s.loaded = true;
  s.values = nlohmann::json::object();
  const auto path = FilePath();
  FileRead read = ReadStoredFile(path, kMaxSettingsBytes);
  if (read.failure == ReadFailure::Missing) return s;
  nlohmann::json parsed;
  std::string why;
  if (read) {
    // The false argument turns parse errors into a discarded value instead of an exception.
    parsed = nlohmann::json::parse(*read.bytes, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) why = "is not valid JSON";
  } else {
    // This relies on the reason starting with the path and one separator, which are cut because
    // the message below names the path itself.
    why = read.reason.substr(path.string().size() + 1);
  }
  if (!why.empty()) {
    // Kept for inspection under a numbered name, so an earlier damaged copy is not lost.
    const auto kept = MoveAsideNumbered(path, ".corrupt");
    Log::Error("Settings file " + path.string() + " " + why + "; starting with defaults" +
               (kept ? " (the old file is kept at " + kept->string() + ")"
                     : " (the old file could not be moved aside)"));
    return s;
  }
  s.values = std::move(parsed);
  return s;
}

void Set(std::string_view key, nlohmann::json value) {
  Store& s = Loaded();
  s.values[std::string(key)] = std::move(value);
  s.dirty = true;
}

// The pointer leads into the store and is meant for immediate use; deleting the key or replacing
// the object invalidates it.
const nlohmann::json* Get(std::string_view key) {
  Store& s = Loaded();
  auto it = s.values.find(std::string(key));
  return it == s.values.end() ? nullptr : &*it;
}

}  // namespace

std::filesystem::path FilePath() {
  return Platform::ConfigFolder() / "settings.json";
}

// A value of another type counts as absent: a stored 3.0 gives the default here, as a stored 3
// does in GetFloat.
int GetInt(std::string_view key, int defaultValue) {
  const auto* v = Get(key);
  return v != nullptr && v->is_number_integer() ? v->get<int>() : defaultValue;
}

float GetFloat(std::string_view key, float defaultValue) {
  const auto* v = Get(key);
  return v != nullptr && v->is_number_float() ? v->get<float>() : defaultValue;
}

std::string GetString(std::string_view key, std::string_view defaultValue) {
  const auto* v = Get(key);
  return v != nullptr && v->is_string() ? v->get<std::string>() : std::string(defaultValue);
}

std::string Dump() {
  return Loaded().values.dump();
}

void SetInt(std::string_view key, int value) {
  Set(key, value);
}
// Stored as a float even when whole, so it reads back as a float.
void SetFloat(std::string_view key, float value) {
  Set(key, static_cast<double>(value));
}
void SetString(std::string_view key, std::string_view value) {
  Set(key, std::string(value));
}

bool HasKey(std::string_view key) {
  return Get(key) != nullptr;
}

void DeleteKey(std::string_view key) {
  Store& s = Loaded();
  // Deleting an absent key leaves the store as it was, so it causes no write.
  if (s.values.erase(std::string(key)) > 0) s.dirty = true;
}

void DeleteAll() {
  Store& s = Loaded();
  s.values = nlohmann::json::object();
  s.dirty = true;
}

// With the writer running, the result tells of the last finished write, not the one just queued.
// After a failed write, the next call submits the text again even with no changes and returns
// false.
bool Save() {
  Store& s = TheStore();
  Writer& writer = TheWriter();
  if (writer.running()) {
    const bool failedBefore = writer.failed();
    if (!s.loaded || (!s.dirty && !failedBefore)) return true;
    writer.Submit(FilePath(),
                  s.values.dump(1, ' ', false, nlohmann::json::error_handler_t::replace));
    s.dirty = false;
    return !failedBefore;
  }
  if (!s.loaded || !s.dirty) return true;
  const std::string error = WriteFileAtomic(
      FilePath(), s.values.dump(1, ' ', false, nlohmann::json::error_handler_t::replace));
  if (!error.empty()) {
    Log::Error("Settings could not be saved: " + error);
    return false;
  }
  s.dirty = false;
  return true;
}

void StartWriteBehind() {
  TheWriter().Start();
}

bool Flush() {
  Writer& writer = TheWriter();
  // Without a writer, Save has already written on the caller's thread, so there is nothing to wait
  // for.
  return !writer.running() || writer.Flush();
}

void StopWriteBehind() {
  TheWriter().Stop();
}

// Changes not passed to Save are dropped. The writer stops first, so a queued text is on disk
// before the next access reads the file.
void Unload() {
  // A restart starts from the file as written, and starts its own writer.
  TheWriter().Stop();
  Store& s = TheStore();
  s.values = nlohmann::json::object();
  s.loaded = false;
  s.dirty = false;
}

}  // namespace host::Settings
