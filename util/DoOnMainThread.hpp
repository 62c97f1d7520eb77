// Actions queued from any thread and run one by one on the main thread during the frame update.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "host/core/Component.hpp"

class DoOnMainThread : public host::Component {
 public:
  // Callable from any thread.
  static void QueueOnMainThread(std::function<void()> task);
  // Runs every queued action, the lock held only to dequeue; an action may queue another, which
  // then runs in the same frame.
  void HandleTasks();
  // Finds the queue's component or makes it on a persistent object named "DoOnMainThread".
  static DoOnMainThread* Ensure();
  static std::size_t PendingCount();

  void Start() override;
  void Update() override;
  ~DoOnMainThread() override;

  static inline DoOnMainThread* instans = nullptr;

 private:
  struct Queue {
    std::mutex lock;
    std::deque<std::function<void()>> tasks;
  };
  static Queue& tasks();
};
