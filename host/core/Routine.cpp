// Routine frames, nesting and the waits they can suspend on.
#include "host/core/Routine.hpp"

#include <exception>
#include <string>

#include "host/core/Log.hpp"
#include "host/core/RoutineScheduler.hpp"

namespace host {

// Links coroutine frames into chains and reports their waits to the scheduler. A Routine owns its
// frame and destroys it unless Release has handed it over. Awaiting a routine makes its frame the
// leaf of the shared RoutineState, and its end makes the parent the leaf again, so the scheduler
// can resume the deepest frame directly.
Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::await_suspend(Handle parent) noexcept {
  // The child takes over the parent's state before it runs, so its own waits and children reach
  // the same top-level routine.
  handle_.promise().state = parent.promise().state;
  handle_.promise().continuation = parent;
  if (RoutineState* state = parent.promise().state) state->leaf = handle_;
  // Returning the handle transfers control to the child without nesting another resume call on the
  // stack.
  return handle_;
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& promise = h.promise();
  RoutineState* state = promise.state;
  // A cancelled routine must not go on in its parent; control returns to RoutineScheduler::Run,
  // which destroys the frames.
  if (promise.continuation && (state == nullptr || !state->cancelled)) {
    if (state != nullptr) state->leaf = promise.continuation;
    return promise.continuation;
  }
  if (state != nullptr) state->finished = true;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  std::string what = "unknown exception";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  Log::Error("Routine stopped by an exception: " + what);
  // Cancels the whole chain, so an exception in a child also ends the routines awaiting it and
  // never reaches them.
  if (state != nullptr) state->cancelled = true;
}

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
  RoutineScheduler::Current().SetWait(h.promise(), h, WaitKind::GameTime, seconds);
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
  RoutineScheduler::Current().SetWait(h.promise(), h, WaitKind::RealTime, seconds);
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
  RoutineScheduler::Current().SetWait(h.promise(), h, WaitKind::NextFrame, 0.0);
}

void EndOfFrame::await_suspend(Routine::Handle h) const noexcept {
  RoutineScheduler::Current().SetWait(h.promise(), h, WaitKind::EndOfFrame, 0.0);
}

void WaitUntil::await_suspend(Routine::Handle h) noexcept {
  RoutineScheduler::Current().SetWait(h.promise(), h, WaitKind::Until, 0.0, std::move(predicate));
}

void WaitWhile::await_suspend(Routine::Handle h) noexcept {
  RoutineScheduler::Current().SetWait(h.promise(), h, WaitKind::While, 0.0, std::move(predicate));
}

}  // namespace host
