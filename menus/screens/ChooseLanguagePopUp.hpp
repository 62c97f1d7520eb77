// The language chooser: one row per configured language with its flag; a tap switches the
// interface language and its font.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/scene/SceneController.hpp"
#include "util/MessageBus.hpp"

namespace host {
class Button;
class GameObject;
class KeyboardNavigator;
}  // namespace host

class ChooseLanguageItemView;

class ChooseLanguagePopUp : public host::SceneController {
 public:
  std::vector<ChooseLanguageItemView*> listLanguage;
  host::GameObject* container = nullptr;
  host::Button* closeButton = nullptr;
  host::KeyboardNavigator* keys = nullptr;

  // The font rule: English and Vietnamese keep the default face, every other language the
  // wide face (which has the Japanese and Cyrillic glyphs). Start-up's own rule is used when
  // its hook is set.
  static void SetupGameFont(const std::string& language);

  void Init();
  void OnLanguageChanged(const Message& message);
  void SelectLanguageController(const std::string& currLanguage);
  void ClosePopUp();

  void OnSet(const std::any& data) override;
  void OnShown() override;
  void OnHidden() override;

  static host::SceneController* Build(host::GameObject& root);

 private:
  void LayoutRows();
  MessageHandler changed_ = [this](const Message& m) { OnLanguageChanged(m); };
  bool listening_ = false;
};
