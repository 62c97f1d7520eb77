// What the scene manager asks of analytics, the menu audio and the ads; each is set by its
// subsystem at start-up, and an unset one is skipped.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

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
  // Saves one object of `className` with these text fields on the backend; `done` gets true
  // once it is stored, or false with the reason (no connection, refused). May call back later.
  using BackendDone = std::function<void(bool stored, const std::string& reason)>;
  std::function<void(const std::string& className, const std::map<std::string, std::string>& fields,
                     BackendDone done)>
      saveBackendObject;
  // The font for a language, by start-up's rule (the start-up sequence sets it); without it
  // the language chooser applies the same rule itself.
  std::function<void(const std::string& language)> setupGameFont;
  // Sends a trigger to the main menu's animation ("hideall" when a tutorial run begins).
  std::function<void(const std::string&)> mainMenuAnimationTrigger;
};

// Logs, once per hook and process, that a hook nobody set was skipped.
void NoteUnsetHook(std::string_view name);
