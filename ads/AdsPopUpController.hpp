// The fail-safe ad pop-up ("AdsPopup"): a message and a picture fetched from the web; the
// picture opens the ad's address, the close button closes.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>

#include "ads/AdsPopUpModel.hpp"
#include "host/core/Routine.hpp"
#include "host/scene/SceneController.hpp"

namespace host {
class Button;
class GameObject;
class Label;
class UISprite;
}  // namespace host

class AdsPopUpController : public host::SceneController {
 public:
  static constexpr std::size_t kMaxPictureBytes = 8 * 1024 * 1024;

  host::Label* messageLabel = nullptr;
  host::UISprite* image = nullptr;
  host::Button* imageButton = nullptr;
  host::Button* closeButton = nullptr;
  AdsPopUpModel model;

  void OnSet(const std::any& data) override;
  void OnImageClicked();
  void OnCloseClicked();

  static host::SceneController* Build(host::GameObject& root);
  static void Register();

 private:
  host::Routine FetchImage(std::string url);
  int fetched_ = 0;
};
