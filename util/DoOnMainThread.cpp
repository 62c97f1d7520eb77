// The main-thread queue: any thread enqueues, the frame update runs the actions.
#include "util/DoOnMainThread.hpp"

#include "host/core/Engine.hpp"

// Keeps waiting actions in one function-local static queue, built on first use, so they can be
// queued before a component exists. They wait until a component's Update drains them. Ensure
// supplies that component, and instans points to it from Start until its destructor.
DoOnMainThread::Queue& DoOnMainThread::tasks() {
  static Queue queue;
  return queue;
}

void DoOnMainThread::QueueOnMainThread(std::function<void()> task) {
  // Calling an empty std::function in HandleTasks would throw.
  if (!task) return;
  Queue& q = tasks();
  std::lock_guard<std::mutex> lock(q.lock);
  q.tasks.push_back(std::move(task));
}

void DoOnMainThread::HandleTasks() {
  Queue& q = tasks();
  for (;;) {
    std::function<void()> action;
    {
      std::lock_guard<std::mutex> lock(q.lock);
      if (q.tasks.empty()) return;
      action = std::move(q.tasks.front());
      // Removed before it runs, so an action that throws is not run again.
      q.tasks.pop_front();
    }
    action();  // outside the lock, so it may queue more
  }
}

std::size_t DoOnMainThread::PendingCount() {
  Queue& q = tasks();
  std::lock_guard<std::mutex> lock(q.lock);
  return q.tasks.size();
}

DoOnMainThread* DoOnMainThread::Ensure() {
  if (instans != nullptr && !instans->IsDestroying()) return instans;
  host::World& world = host::CurrentWorld();
  // Finds a component whose Start has not set instans yet.
  if (auto* found = world.FindObjectOfType<DoOnMainThread>(true)) return found;
  host::GameObject* object = world.CreateObject("DoOnMainThread");
  world.DontDestroyOnLoad(object);
  return object->AddComponent<DoOnMainThread>();
}

void DoOnMainThread::Start() {
  instans = this;
}

void DoOnMainThread::Update() {
  HandleTasks();
}

DoOnMainThread::~DoOnMainThread() {
  // Another instance's Start may have taken over the pointer, which must then stay.
  if (instans == this) instans = nullptr;
}
