// What the scene manager asks of analytics, the menu audio and the ads; each is set by its
// subsystem at start-up, and an unset one is skipped.
#pragma once

#include <functional>
#include <string>

struct SceneManagerServices {
  std::function<void(const std::string&)> logOpenScene;  // analytics "Open Scene"
  std::function<void(float)> playBackgroundMusic;        // start after this many seconds
  std::function<void()> stopBackgroundMusic;
  std::function<void()> playGoToGameSound;
  std::function<void()> playTabChangeSound;
  std::function<void()> showFullScreenAd;
  // Starts a reward video paying `rewardType` (0 lives, 1 diamonds, as the ad helper counts
  // them); the ad component pays when the video completes.
  std::function<void(int rewardType)> showRewardVideo;
  // Sends a trigger to the main menu's animation ("hideall" when a tutorial run begins).
  std::function<void(const std::string&)> mainMenuAnimationTrigger;
};
