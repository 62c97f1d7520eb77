// The settings screen: music on or off, the language chooser, the feedback and song-request
// forms, the tutorial again, the fan page and the invite button.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/scene/SceneController.hpp"
#include "host/ui/Event.hpp"
#include "menus/Scenes.hpp"
#include "menus/screens/Types.hpp"
#include "util/MessageBus.hpp"

namespace host {
// Declares the settings screen with its widgets public, so that the static Build and other code
// can reach them, and its listening state private. The widget pointers are null until Build has
// filled them, and OnShown uses several without a check, so a controller has to come from Build.
// The forward declarations suffice because only pointers and references to these types appear
// here.
class Button;
class GameObject;
class Grid;
class KeyboardNavigator;
class Toggle;
}  // namespace host

class SettingSceneController : public host::SceneController {
 public:
  host::Grid* grid = nullptr;
  host::GameObject* FacebookButton = nullptr;
  host::Toggle* soundToggle = nullptr;
  host::Button* languageButton = nullptr;
  host::Button* feedbackButton = nullptr;
  host::Button* requestButton = nullptr;
  host::Button* tutorialButton = nullptr;
  host::Button* timingButton = nullptr;
  host::Button* fanPageButton = nullptr;
  host::Button* inviteButton = nullptr;
  host::Button* quitButton = nullptr;
  host::KeyboardNavigator* keys = nullptr;
  // Empty until the feedback row is first pressed; each press replaces it.
  std::optional<FeedbackDataModel> feedback;
  std::optional<FeedbackDataModel> requestSong;
  bool isFirstStart = true;
  int inviteTaps = 0;
  // "showtoleft" after OnShown, "hidetoright" once a scene change is reported.
  std::string lastTrigger;

  void OnSoundTogglePressed(bool value);
  void OnChooseLanuageClicked();
  void OnFeedbackButtonClicked();
  void OnRequestButtonClicked();
  void OnTutorialClicked();
  void LikeFanpage();
  void OnInviteFriend();
  void OnFacebookButtonClicked() {}
  void SwitchAudioTypeChange() {}
  void CheckLoginFacebook();
  void OnSceneChange(Scenes scene);

  void OnShown() override;
  void OnHidden() override;
  // Back goes to the home screen.
  void OnKeyBack() override;

  static host::SceneController* Build(host::GameObject& root);

 private:
  void Listen(bool on);
  // Valid only while listening_ is true; Listen needs it to remove the scene listener.
  host::Event<Scenes>::Id sceneChange_ = 0;
  bool listening_ = false;
  // Captures this controller's address, so a copied or moved controller would carry a handler that
  // still calls the old one.
  MessageHandler login_ = [this](const Message&) { CheckLoginFacebook(); };
};
