// Countdown timer label.
#include "host/ui/Countdown.hpp"

#include <cmath>
#include <cstdio>

#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/ui/Label.hpp"

namespace host {

// Counts a time down and writes it to a label, rounded up to whole seconds, so 59.2 shows as 1:00.
// Begin sets the time, Update subtracts each frame's share while running, and Show rewrites the
// label only when the whole second changes.
std::string Countdown::Format(double seconds) {
  // The 1e-9 keeps a tiny rounding excess, such as 3.0000000001, from showing as 4.
  long total = seconds <= 0.0 ? 0 : static_cast<long>(std::ceil(seconds - 1e-9));
  char buffer[32];
  if (total >= 3600) {
    std::snprintf(buffer, sizeof buffer, "%ld:%02ld:%02ld", total / 3600, (total / 60) % 60,
                  total % 60);
  } else {
    std::snprintf(buffer, sizeof buffer, "%ld:%02ld", total / 60, total % 60);
  }
  return buffer;
}

void Countdown::Awake() {
  if (label == nullptr) label = gameObject().GetComponent<Label>();
  text_.reserve(16);
}

void Countdown::Begin(double seconds) {
  remaining_ = seconds;
  running_ = true;
  // Whole seconds are never negative, so -1 forces Show to write the label.
  shownSeconds_ = -1;
  Show();
}

void Countdown::Stop() {
  running_ = false;
}

void Countdown::Show() {
  const long whole = remaining_ <= 0.0 ? 0 : static_cast<long>(std::ceil(remaining_ - 1e-9));
  if (whole == shownSeconds_ || label == nullptr) return;
  shownSeconds_ = whole;
  label->SetText(Format(remaining_));
}

void Countdown::Update() {
  if (!running_) return;
  remaining_ -= realtime ? Time::unscaledDeltaTime() : Time::deltaTime();
  if (remaining_ <= 0.0) {
    remaining_ = 0.0;
    // Cleared before the event, so a listener can call Begin again.
    running_ = false;
    Show();
    onFinished.Invoke();
    return;
  }
  Show();
}

}  // namespace host
