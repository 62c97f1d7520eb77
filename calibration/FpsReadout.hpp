// The frames-per-second readout in the window's corner, for the curious: frames counted over
// half a second of real time, with the slowest frame of that time.
#pragma once

#include "host/core/Component.hpp"

namespace host {
class Label;
}

class FpsReadout : public host::Component {
 public:
  static constexpr const char* kKey = "SHOW_FPS";
  static constexpr float kWindowSeconds = 0.5f;

  // Shows or removes the readout by the stored setting (made over every scene).
  static void ApplySetting();
  static void SetShown(bool shown);
  static bool Shown();

  host::Label* label = nullptr;
  // The last figure shown.
  float fps() const { return fps_; }
  void Update() override;
  void OnDestroy() override;

 private:
  float seconds_ = 0.0f;
  float slowest_ = 0.0f;
  int frames_ = 0;
  float fps_ = 0.0f;
  char text_[48] = {};
};
