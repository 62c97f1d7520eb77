// Base of every screen and pop-up controller: receives its data, the back key, and being shown.
#pragma once

#include <any>
#include <string>

#include "host/core/Component.hpp"

namespace host {

enum class SceneKind { Screen, Popup, Menu };

class Button;
class Widget;

class SceneController : public Component {
 public:
  // Called each time the scene is opened, with the data object given to the opening call
  // (empty when none).
  virtual void OnSet(const std::any& /*data*/) {}
  // The device back key while this scene is on top. Pop-ups close by default; a screen presses
  // its back button, so Escape always does what the screen's own way out does.
  virtual void OnKeyBack();
  // The screen's own Back or Close button, when it has one.
  Button* backButton = nullptr;
  // The scene is on top again after the pop-up above it closed.
  virtual void OnEnableFS() {}
  // Became visible (after OnSet) / was hidden (closed, or replaced by another screen).
  virtual void OnShown() {}
  virtual void OnHidden() {}

  const std::string& sceneName() const { return sceneName_; }
  SceneKind sceneKind() const { return kind_; }
  // The full-window widget at the root of the scene.
  Widget* rootWidget() const { return root_; }

 private:
  friend class SceneStack;
  std::string sceneName_;
  SceneKind kind_ = SceneKind::Screen;
  Widget* root_ = nullptr;
};

}  // namespace host
