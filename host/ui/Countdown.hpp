// Shows the time left on a label ("m:ss", "h:mm:ss" from an hour) and calls back at zero.
#pragma once

#include <string>

#include "host/core/Component.hpp"
#include "host/ui/Event.hpp"

namespace host {

class Label;

class Countdown : public Component {
 public:
  // Count real time (unaffected by pauses of the game clock) instead of game time.
  bool realtime = true;
  Label* label = nullptr;  // defaults to the label on the same object
  Event<> onFinished;

  void Begin(double seconds);
  void Stop();
  bool running() const { return running_; }
  double remaining() const { return remaining_; }
  // "m:ss", or "h:mm:ss" from one hour; negative times show as 0:00.
  static std::string Format(double seconds);

  void Awake() override;
  void Update() override;

 private:
  void Show();
  double remaining_ = 0.0;
  long shownSeconds_ = -1;
  bool running_ = false;
  std::string text_;
};

}  // namespace host
