// Writes whole files on one worker thread, in the order they were asked for, each all-or-nothing,
// so a save never costs a frame its disk time; a failed write is reported on the main thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "host/core/Singleton.hpp"

class FileWriteQueue : public host::Singleton<FileWriteQueue> {
 public:
  // Runs on the main thread (through the main-thread queue) with the error text.
  using OnFailure = std::function<void(const std::string& error)>;

  // Whether anything has used the writer yet (from then on every stored file of the player goes
  // through it, so an earlier write can never land after a later one).
  static bool InUse() { return HasInstance(); }
  // The game's start-up: the writer and its thread are there before any record is read, so
  // every record of the player is written through it from the first save on.
  static void Start();

  // Main thread only. Queues `bytes` for `path`. When the last write waiting is of the same file,
  // this one replaces it; writes are never reordered, so a file written after another lands after
  // it.
  void Submit(std::filesystem::path path, std::string bytes, OnFailure onFailure = {});
  // Queues the removal of `path`, in order with the writes.
  void SubmitRemove(std::filesystem::path path);
  // Blocks until every queued write is done (start-up, shutdown and tests; never in a frame).
  void Flush();
  // What was last asked for `path` and may not be on the disk yet, so a reader in a frame need
  // not wait for it: `waiting` is false when the file on the disk is the newest.
  struct Newest {
    bool waiting = false;
    bool removed = false;  // its removal is queued
    std::string bytes;
  };
  Newest NewestOf(const std::filesystem::path& path);
  // Writes queued or running.
  std::size_t Pending();
  // Writes done since the start, and how many of them failed.
  std::uint64_t Written();
  std::uint64_t Failed();

  // Drains the queue before the thread ends, so nothing asked for is lost on a clean exit.
  ~FileWriteQueue();

 private:
  friend class host::Singleton<FileWriteQueue>;
  FileWriteQueue() = default;

  struct Job {
    std::filesystem::path path;
    std::string bytes;
    OnFailure onFailure;
    bool remove = false;
  };
  void Run();
  void StartThread();  // under lock_

  std::mutex lock_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> jobs_;
  bool running_ = false;  // a job has been taken and is being written
  Job current_;           // that job; changed only under lock_ while no write runs
  bool stop_ = false;
  std::uint64_t written_ = 0;
  std::uint64_t failed_ = 0;
  std::thread thread_;
};
