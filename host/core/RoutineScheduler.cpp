// Resumes routines whose waits are over, in the order they were started.
#include "host/core/RoutineScheduler.hpp"

#include <algorithm>

#include "host/core/Clock.hpp"
#include "host/core/Engine.hpp"

namespace host {

// Owns the started routines and resumes each one's leaf frame when its wait is over. Start runs a
// routine at once up to its first wait; SetWait records what it waits for, and ResumeDue or
// ResumeEndOfFrame later picks it up. Stopped and finished entries stay in the list until a Sweep
// outside any running routine, so pointers to them hold while routines start or stop others.
RoutineScheduler::RoutineScheduler(const Clock& clock) : clock_(clock) {
  routines_.reserve(64);
  pass_.reserve(64);
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& state : routines_) {
    // Destroying the top frame also destroys nested ones, since each awaited Routine lives in the
    // frame that awaits it.
    if (state->top) state->top.destroy();
  }
}

RoutineScheduler& RoutineScheduler::Current() {
  return Engine::Get().routines();
}

RoutineId RoutineScheduler::Start(Component* owner, Routine routine) {
  Routine::Handle handle = routine.Release();
  // An empty routine is not registered, and 0 is returned.
  if (!handle) return 0;
  auto state = std::make_unique<RoutineState>();
  state->id = nextId_++;
  state->owner = owner;
  state->top = handle;
  state->leaf = handle;
  handle.promise().state = state.get();
  RoutineState* raw = state.get();
  routines_.push_back(std::move(state));
  // The body may start more routines and make the list grow; raw stays valid because the list
  // holds pointers to separately allocated states.
  Run(*raw);
  return raw->id;
}

void RoutineScheduler::Run(RoutineState& state) {
  // The old wait is cleared before resuming, because the body may record its next one through
  // SetWait before resume returns.
  state.wait = WaitKind::None;
  state.predicate = nullptr;
  state.running = true;
  ++depth_;
  state.leaf.resume();
  --depth_;
  state.running = false;
  // Covers a routine that stopped itself or ended by an exception while it was running.
  if (state.cancelled && state.top) {
    state.top.destroy();
    state.top = {};
  }
}

void RoutineScheduler::Stop(RoutineId id) {
  for (auto& state : routines_) {
    if (state->id != id || state->finished || state->cancelled) continue;
    state->cancelled = true;
    // A routine cannot destroy its own frame while it runs; Run does it when it returns.
    if (!state->running && state->top) {
      state->top.destroy();
      state->top = {};
    }
    return;
  }
}

void RoutineScheduler::StopAll(const Component* owner) {
  for (auto& state : routines_) {
    if (state->owner == owner && !state->finished && !state->cancelled) Stop(state->id);
  }
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
  return std::any_of(routines_.begin(), routines_.end(),
                     [id](const auto& s) { return s->id == id && !s->finished && !s->cancelled; });
}

std::size_t RoutineScheduler::Count() const {
  return static_cast<std::size_t>(
      std::count_if(routines_.begin(), routines_.end(),
                    [](const auto& s) { return !s->finished && !s->cancelled; }));
}

void RoutineScheduler::SetWait(Routine::promise_type& promise, std::coroutine_handle<> leaf,
                               WaitKind kind, double amount, std::function<bool()> predicate) {
  RoutineState* state = promise.state;
  if (state == nullptr) return;
  state->leaf = leaf;
  state->wait = kind;
  // A wait begun between frames may end in the very next frame.
  state->waitFrame = clock_.inFrame() ? clock_.frameCount() : clock_.frameCount() - 1;
  state->predicate = std::move(predicate);
  if (kind == WaitKind::GameTime) state->until = clock_.time() + amount;
  if (kind == WaitKind::RealTime) state->until = clock_.realtimeSinceStartup() + amount;
}

bool RoutineScheduler::Due(const RoutineState& state) const {
  if (state.finished || state.cancelled || state.running) return false;
  // A wait begun within frame 10 is first considered in frame 11, so even a wait of zero seconds
  // gives up the current pass.
  if (clock_.frameCount() <= state.waitFrame) return false;
  switch (state.wait) {
    case WaitKind::GameTime:
      return clock_.time() >= state.until;
    case WaitKind::RealTime:
      return clock_.realtimeSinceStartup() >= state.until;
    case WaitKind::NextFrame:
      return true;
    case WaitKind::Until:
      return !state.predicate || state.predicate();
    case WaitKind::While:
      return !state.predicate || !state.predicate();
    case WaitKind::EndOfFrame:
    case WaitKind::None:
      return false;
  }
  return false;
}

void RoutineScheduler::ResumeDue() {
  pass_.clear();
  // Works on a snapshot, because a resumed routine may start others and reallocate the list. Those
  // started during the pass are not in it and wait for a later one.
  for (auto& state : routines_) pass_.push_back(state.get());
  for (RoutineState* state : pass_) {
    if (Due(*state)) Run(*state);
  }
  Sweep();
}

void RoutineScheduler::ResumeEndOfFrame() {
  pass_.clear();
  for (auto& state : routines_) pass_.push_back(state.get());
  for (RoutineState* state : pass_) {
    // Each routine appears once in the snapshot, so one that awaits EndOfFrame again is not
    // resumed twice in this pass.
    if (!state->finished && !state->cancelled && state->wait == WaitKind::EndOfFrame) Run(*state);
  }
  Sweep();
}

void RoutineScheduler::Sweep() {
  // While a routine is running, callers further up the stack still use these states, so nothing is
  // erased.
  if (depth_ != 0) return;
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const auto& s) {
                                   if (!s->finished && !s->cancelled) return false;
                                   // A finished routine is still suspended at its final point and
                                   // its frame must be freed here; a cancelled one has usually
                                   // lost its frame already.
                                   if (s->top) s->top.destroy();
                                   return true;
                                 }),
                  routines_.end());
}

}  // namespace host
