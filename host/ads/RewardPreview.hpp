// The house reward "video": a song preview with its title and cover and a countdown; played to
// the end it earns the reward, closed early it earns nothing.
#pragma once

#include <functional>
#include <memory>

#include "host/ads/Types.hpp"
#include "host/core/Component.hpp"
#include "host/ui/Event.hpp"

namespace host {

class Button;
class Label;
class ProgressBar;
class UISprite;

class RewardPreview : public Component {
 public:
  UISprite* cover = nullptr;
  Label* coverLetter = nullptr;
  Label* titleLabel = nullptr;
  Label* artistLabel = nullptr;
  Label* countdownLabel = nullptr;
  ProgressBar* progress = nullptr;
  Button* closeButton = nullptr;
  HousePreview preview;

  // The preview's sound: started when it shows, stopped when it closes.
  std::function<void(const std::shared_ptr<AudioClip>&)> playAudio;
  std::function<void()> stopAudio;

  Event<> onEarned;      // played to the end
  Event<bool> onClosed;  // closed, with whether it was earned

  // Told when this view goes (its owner then forgets it).
  std::function<void()> onGone;
  void OnDestroy() override {
    if (onGone) onGone();
  }

  static RewardPreview* Create(int order);
  void Show(const HousePreview& shown);
  // The player closes it before the end: nothing earned.
  void CloseEarly();
  bool showing() const;
  float remaining() const;

  void Update() override;

 private:
  void Finish(bool earned);
  void ShowCountdown();
  float played_ = 0.0f;
  int shownSeconds_ = -1;
};

}  // namespace host
