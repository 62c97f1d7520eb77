// Watches for headphones while a quest screen is shown: a check every 2 s, and once they are
// connected, half a second later, the HEADPHONE report and a refresh of the screen.
#pragma once

#include <functional>

#include "host/core/Component.hpp"

class HeadphoneWatch : public host::Component {
 public:
  static constexpr float kCheckSeconds = 2.0f;
  static constexpr float kReportDelay = 0.5f;

  // Called after the report, to show the quests again.
  std::function<void()> onReported;

  // Starts watching (again); Stop ends it.
  void Begin();
  void Stop();
  bool watching() const { return watching_; }

  void Update() override;
  void OnDisable() override;

 private:
  bool watching_ = false;
  float untilCheck_ = 0.0f;
  float untilReport_ = -1.0f;
};
