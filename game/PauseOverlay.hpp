// The pause menu over a held run: resume (after a count-in), restart and back to the menu.
#pragma once

#include "host/core/Component.hpp"
#include "host/ui/Event.hpp"

namespace host {
class Button;
class GameObject;
}  // namespace host

class PauseOverlay : public host::Component {
 public:
  host::Button* resumeButton = nullptr;
  host::Button* restartButton = nullptr;
  host::Button* menuButton = nullptr;
  host::Event<> onResume;
  host::Event<> onRestart;
  host::Event<> onMenu;

  void Show();
  void Hide();
  bool shown() const;

  // Builds the overlay (hidden) under `parent`, a full-window widget.
  static PauseOverlay* Build(host::GameObject& parent);
};
