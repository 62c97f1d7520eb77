// The generic message box pop-up (message, up to two buttons) and the one-button notice.
#pragma once

#include <any>
#include <optional>

#include "host/scene/SceneController.hpp"
#include "menus/MessageBoxDataModel.hpp"

namespace host {
class Button;
class GameObject;
class Grid;
class Label;
}  // namespace host

// The data object a message box accepts: the model itself or a shared pointer to it.
const MessageBoxDataModel* AsMessageBoxData(const std::any& data);

class MessageBoxController : public host::SceneController {
 public:
  host::Label* messageLabel = nullptr;
  host::Button* yesButton = nullptr;
  host::Label* yesLabel = nullptr;
  host::Button* noButton = nullptr;
  host::Label* noLabel = nullptr;
  host::Grid* buttonRow = nullptr;
  std::optional<MessageBoxDataModel> data;

  void OnSet(const std::any& data) override;
  void OnYesButtonClicked();
  void OnNoButtonClicked();
  // The back key answers the way a player backing out would: No when the box asks, else its
  // one button; a box with no button at all stays (it waits for the game, not the player).
  void OnKeyBack() override;

  // Builds the pop-up's widgets under the scene root.
  static host::SceneController* Build(host::GameObject& root);
};

class MessageInviteFriends : public host::SceneController {
 public:
  host::Label* titleLabel = nullptr;
  host::Label* buttonLabel = nullptr;
  std::optional<MessageBoxDataModel> data;

  void OnSet(const std::any& data) override;
  // Runs the confirm action; the notice stays open (the forced-update notice must stay).
  void Close();
  void OnKeyBack() override {}

  static host::SceneController* Build(host::GameObject& root);
};
