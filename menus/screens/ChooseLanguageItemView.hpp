// One row of the language chooser: the flag, the language's name and the selection mark.
#pragma once

#include <string>

#include "host/core/Component.hpp"

namespace host {
class Button;
class GameObject;
class Label;
class UISprite;
}  // namespace host

class ChooseLanguageItemView : public host::Component {
 public:
  host::Label* lbLanguage = nullptr;
  host::GameObject* selected = nullptr;
  std::string language;
  host::UISprite* flagIcon = nullptr;
  host::Button* button = nullptr;
  // The flag's address as configured, and whether its picture arrived.
  std::string flagUrl;
  bool flagShown = false;

  void InitUI(const std::string& currLanguage, const std::string& myLanguage,
              const std::string& url);
  // The mark shows when `currLanguage` names this row's language, ignoring case.
  void Refesh(const std::string& currLanguage);
  void LanguageSelected(bool isSelected);
  void ChooseLanguageClick();
  // The flag through the caching downloader (version 0, 15 s); a failure is only logged.
  void DownloadIcon(const std::string& url);

  static ChooseLanguageItemView* Build(host::GameObject* parent);
};
