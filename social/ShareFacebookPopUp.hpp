// The share pop-up: the result screenshot, a comment box, send and cancel. Its choice is passed
// on by message.
#pragma once

#include <any>
#include <string>

#include "host/scene/SceneController.hpp"

namespace host {
class Button;
class GameObject;
class TextInput;
class UISprite;
}  // namespace host

class ShareFacebookPopUp : public host::SceneController {
 public:
  static constexpr float kPictureWidth = 380.0f;
  static constexpr float kPictureHeight = 560.0f;

  host::TextInput* inputComment = nullptr;
  host::UISprite* uiScreenShot = nullptr;
  host::Button* sendButton = nullptr;
  host::Button* cancelButton = nullptr;

  // `data`: the PNG bytes (std::string).
  void OnSet(const std::any& data) override;
  void SendUserMessageButtonClick();
  void SendCancel();
  void OnKeyBack() override { SendCancel(); }

  static host::SceneController* Build(host::GameObject& root);
  // Registers "ShareFacebookPopUp" with the scene stack.
  static void Register();

 private:
  int shown_ = 0;
};
