// The headphone watch of the quest screens.
#include "results/HeadphoneWatch.hpp"

#include "host/core/Engine.hpp"
#include "host/core/Platform.hpp"
#include "progression/DailyQuestService.hpp"

// Runs two countdowns in turn on unscaled time: untilCheck_ paces the polling, and untilReport_ at
// zero or above means headphones were found and the report is pending. After one report the watch
// is over until Begin is called again.
void HeadphoneWatch::Begin() {
  watching_ = true;
  untilCheck_ = kCheckSeconds;
  untilReport_ = -1.0f;
}

void HeadphoneWatch::Stop() {
  watching_ = false;
  untilReport_ = -1.0f;
}

void HeadphoneWatch::OnDisable() {
  Stop();
}

void HeadphoneWatch::Update() {
  if (!watching_) return;
  const float dt = host::Engine::Get().clock().unscaledDeltaTime();
  if (untilReport_ >= 0.0f) {
    untilReport_ -= dt;
    if (untilReport_ >= 0.0f) return;
    // Cleared before the callback, so a Begin made from onReported stays in force.
    watching_ = false;
    DailyQuestService::Instance().ReportDailyQuest(DAILYQUEST_PARAM::HEADPHONE, 1);
    if (onReported) onReported();
    return;
  }
  untilCheck_ -= dt;
  if (untilCheck_ > 0.0f) return;
  untilCheck_ = kCheckSeconds;
  if (host::Platform::HeadphonesConnected()) untilReport_ = kReportDelay;
}
