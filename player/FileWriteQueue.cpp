// The writer thread of stored files.
#include "player/FileWriteQueue.hpp"

#include <system_error>
#include <utility>

#include "host/core/AtomicFile.hpp"
#include "util/DoOnMainThread.hpp"

// Callers append write and removal jobs to one deque, and a single worker thread takes them from
// the front, which keeps them in order. lock_ guards the deque, the running job and the counters,
// but is released during disk work so that callers do not wait for it. Flush sleeps until the
// deque is empty and no job runs, and the destructor lets the worker finish what is queued before
// joining it.
void FileWriteQueue::Start() {
  FileWriteQueue& queue = Instance();
  DoOnMainThread::Ensure();
  std::lock_guard<std::mutex> hold(queue.lock_);
  queue.StartThread();
}

void FileWriteQueue::StartThread() {
  // Called under lock_, so two callers cannot both start a thread. The new thread waits for that
  // lock in Run.
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void FileWriteQueue::Submit(std::filesystem::path path, std::string bytes, OnFailure onFailure) {
  // Asked on the main thread: make sure the queue that carries a failure back is there.
  if (onFailure) DoOnMainThread::Ensure();
  std::lock_guard<std::mutex> hold(lock_);
  StartThread();
  // Only the last waiting job may be replaced: with A, B waiting, a new A gives A, B, A. The
  // replaced write's callback is dropped with its bytes.
  if (!jobs_.empty() && jobs_.back().path == path && !jobs_.back().remove) {
    jobs_.back().bytes = std::move(bytes);
    jobs_.back().onFailure = std::move(onFailure);
    return;
  }
  jobs_.push_back(Job{std::move(path), std::move(bytes), std::move(onFailure), false});
  wake_.notify_one();
}

void FileWriteQueue::SubmitRemove(std::filesystem::path path) {
  std::lock_guard<std::mutex> hold(lock_);
  StartThread();
  jobs_.push_back(Job{std::move(path), {}, {}, true});
  wake_.notify_one();
}

void FileWriteQueue::Flush() {
  std::unique_lock<std::mutex> hold(lock_);
  // The job being written has already left jobs_, so an empty deque alone does not mean the work
  // is done.
  idle_.wait(hold, [this] { return jobs_.empty() && !running_; });
}

FileWriteQueue::Newest FileWriteQueue::NewestOf(const std::filesystem::path& path) {
  std::lock_guard<std::mutex> hold(lock_);
  // Searches from newest to oldest; the running job comes last because it was queued before all
  // waiting ones.
  for (auto job = jobs_.rbegin(); job != jobs_.rend(); ++job) {
    if (job->path == path) return Newest{true, job->remove, job->bytes};
  }
  if (running_ && current_.path == path) return Newest{true, current_.remove, current_.bytes};
  return {};
}

std::size_t FileWriteQueue::Pending() {
  std::lock_guard<std::mutex> hold(lock_);
  return jobs_.size() + (running_ ? 1 : 0);
}

std::uint64_t FileWriteQueue::Written() {
  std::lock_guard<std::mutex> hold(lock_);
  return written_;
}

std::uint64_t FileWriteQueue::Failed() {
  std::lock_guard<std::mutex> hold(lock_);
  return failed_;
}

void FileWriteQueue::Run() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    wake_.wait(hold, [this] { return stop_ || !jobs_.empty(); });
    // stop_ alone does not end the loop, so jobs still queued at shutdown are carried out first.
    if (jobs_.empty()) break;  // stopping with nothing left
    current_ = std::move(jobs_.front());
    jobs_.pop_front();
    running_ = true;
    const Job& job = current_;
    hold.unlock();
    std::string error;
    if (job.remove) {
      std::error_code ec;
      std::filesystem::remove(job.path, ec);
      if (ec) error = ec.message();
    } else {
      error = host::WriteFileAtomic(job.path, job.bytes);
    }
    if (!error.empty() && job.onFailure) {
      // Captures copies, because current_ is cleared below, possibly before the main thread runs
      // the report.
      DoOnMainThread::QueueOnMainThread([report = job.onFailure, error] { report(error); });
    }
    hold.lock();
    running_ = false;
    current_ = Job{};
    // Counts each finished job, including removals and failures.
    ++written_;
    if (!error.empty()) ++failed_;
    if (jobs_.empty()) idle_.notify_all();
  }
  idle_.notify_all();
}

FileWriteQueue::~FileWriteQueue() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Set under the lock so the worker cannot miss it between testing its condition and going to
    // sleep.
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}
