// Keeps the running routines of every component and resumes them when their waits end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/core/Routine.hpp"

namespace host {

class Clock;

enum class WaitKind { None, GameTime, RealTime, NextFrame, EndOfFrame, Until, While };

struct RoutineState {
  RoutineId id = 0;
  Component* owner = nullptr;
  Routine::Handle top{};
  std::coroutine_handle<> leaf{};  // the innermost routine currently suspended
  WaitKind wait = WaitKind::None;
  double until = 0.0;
  std::int64_t waitFrame = 0;  // frame in which the wait began
  std::function<bool()> predicate;
  bool running = false;
  bool finished = false;
  bool cancelled = false;
};

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Clock& clock);
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  RoutineId Start(Component* owner, Routine routine);
  void Stop(RoutineId id);
  void StopAll(const Component* owner);
  bool IsRunning(RoutineId id) const;
  std::size_t Count() const;

  // Resumes every routine whose ordinary wait is over (frame pass).
  void ResumeDue();
  // Resumes every routine waiting for the end of the frame.
  void ResumeEndOfFrame();

  // Sets the wait of the routine whose promise is `promise` (called by the awaitables).
  void SetWait(Routine::promise_type& promise, std::coroutine_handle<> leaf, WaitKind kind,
               double amount, std::function<bool()> predicate = {});

  // The scheduler of the running engine (awaitables reach it through this).
  static RoutineScheduler& Current();

 private:
  void Run(RoutineState& state);
  void Sweep();
  bool Due(const RoutineState& state) const;

  const Clock& clock_;
  std::vector<std::unique_ptr<RoutineState>> routines_;
  std::vector<RoutineState*> pass_;
  RoutineId nextId_ = 1;
  int depth_ = 0;
};

}  // namespace host
