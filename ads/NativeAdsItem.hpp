// The cross-promotion panel: another app from the game configuration, its icon, its texts and a
// button that opens its store page and then picks the next entry.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/core/Component.hpp"

namespace host {
class Button;
class Camera;
class GameObject;
class Label;
class UISprite;
}  // namespace host

class NativeAdsItem : public host::Component {
 public:
  // Opened when the chosen entry has no address.
  static constexpr const char* kDefaultUrl = "https://tiles.example.org/";

  host::Label* txtTitle = nullptr;
  host::Label* txtSubTitle = nullptr;
  host::Label* txtCall2Action = nullptr;
  host::Label* txtSocialContext = nullptr;
  host::UISprite* iconImage = nullptr;
  host::Button* btnCall2Action = nullptr;
  host::Camera* impressionCamera = nullptr;
  std::string _url;

  void OnEnable() override;
  void LoadCrossPromotion();
  void DownloadIcon(const std::string& url);
  void OnInhouseNativeAdClicked();
  // Native-ad placements are not requested: this only says what would be loaded.
  void LoadNativeAds(const std::string& id);

  // A panel with its widgets under `parent`.
  static NativeAdsItem* Build(host::GameObject* parent);

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
