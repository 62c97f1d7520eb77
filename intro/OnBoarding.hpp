// The welcome screen of the very first run: greets the player, names the first song and plays
// it as the tutorial.
#pragma once

#include <memory>

#include "host/core/Tween.hpp"
#include "host/scene/SceneController.hpp"

class ConfigSongDataItem;
namespace host {
class Button;
class Label;
class Widget;
}  // namespace host

class OnBoarding : public host::SceneController {
 public:
  host::TweenHandle helloScale, helloPos, helloAlpha;
  host::TweenHandle wellcomeAnm;
  host::TweenHandle wcAlpha, pcAlpha, decorAlpha, decorScale;
  host::Label* lbNameSong = nullptr;
  bool canPlay = true;
  std::shared_ptr<const ConfigSongDataItem> m;

  // The parts the welcome animation moves.
  host::Label* hello = nullptr;
  host::Widget* welcome = nullptr;  // the title and the song's card
  host::Widget* playCard = nullptr;
  host::Widget* decor = nullptr;
  host::Button* playButton = nullptr;

  void OnShown() override;
  // The play button: once, the first song as the tutorial.
  void PlaySong();
  // The welcome screen has nowhere to go back to.
  void OnKeyBack() override {}

  static host::SceneController* Build(host::GameObject& root);

 private:
  void StartWelcomeAnimation();
};
