// The share component of the result screen: captures the screen as a PNG, opens the share
// pop-up with it, and on the desktop saves a confirmed share in the player's pictures folder.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/core/Component.hpp"

namespace host {
class GameObject;
class Label;
}  // namespace host

class SocialPost : public host::Component {
 public:
  host::GameObject* waitingObject = nullptr;  // the waiting indicator
  host::GameObject* shareIcon = nullptr;
  host::GameObject* textAreaScript = nullptr;  // the text bubble
  host::Label* textAreaLabel = nullptr;        // its text
  bool isTakingScreenshot = false;
  bool isProcessing = false;
  std::string screenShot;  // PNG bytes of the last capture
  // Where the last confirmed share was saved.
  std::optional<std::filesystem::path> savedPicture;

  void OnResultUIEnable();
  // The share button: ignored while a share is in progress.
  void ShareScreenshot();
  // The pop-up's send, with the comment: saved to the pictures folder, its path shown.
  void ShareProgress(const std::string& status);
  void SendCancel();
  // Posting through the social network (which answers nothing here).
  void ShareScreen(const std::string& status);
  void EndProcess();

  // A share button with its indicator and bubble under `parent` (for screens that have none).
  static SocialPost* Build(host::GameObject* parent);
  // The share component of a screen that has its own share button: the waiting indicator takes
  // the button's place while a share is on, the bubble shows above it. Made once per button.
  static SocialPost* AttachTo(host::GameObject* shareButton);

 private:
  void OnCaptured(std::string png, const std::string& error);
  void ShowBubble(const std::string& text);
  void SetWaiting(bool waiting);
  // Lets a capture that arrives after this component is gone do nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
