// The widget demonstration screen: every widget, both fonts, shapes and a picture on one page.
#pragma once

#include <filesystem>
#include <string>

#include "host/scene/SceneController.hpp"

namespace host {
class GameObject;
class Label;
class ProgressBar;
}  // namespace host

class DemoScene : public host::SceneController {
 public:
  static host::SceneController* Build(host::GameObject& root);
  // Where a file of the content folder is: TILES_CONTENT_DIR, else content/ next to the
  // executable's build folder or the working folder; empty when not found.
  static std::filesystem::path FindContentFile(const std::string& relative);

  host::Label* clicksLabel = nullptr;
  host::ProgressBar* progress = nullptr;
  int clicks = 0;
};
