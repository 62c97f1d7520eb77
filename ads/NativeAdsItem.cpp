// The cross-promotion panel's texts, icon and button.
#include "ads/NativeAdsItem.hpp"

#include <memory>

#include "host/ads/AdLayout.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISprite.hpp"
#include "loader/ResourceLoaderManager.hpp"
#include "startup/ConfigManager.hpp"

namespace {

// Fills a panel with the cross-promotion entry currently picked in the game configuration. Build
// makes the widgets, OnEnable fills them through LoadCrossPromotion, and a click opens the stored
// address, picks another entry and fills the panel again. The pick lives in the shared
// configuration, which this function returns by reference, so a new pick made here is seen by
// other readers too. The icon arrives later through a callback.
std::optional<NativeAdConfig>& Cross() {
  return ConfigManager::Instance().GameConfigs().crosspromotion;
}

// The cached icon's file name: only letters and digits of the address's hash.
std::string IconFileName(const std::string& url) {
  // Equal addresses give equal names, so fetching an icon again reuses its file name. std::hash
  // promises this only within one run of the program.
  return "cross-icon-" + std::to_string(std::hash<std::string>{}(url));
}

}  // namespace

NativeAdsItem* NativeAdsItem::Build(host::GameObject* parent) {
  using host::AdLayout;
  auto* face = AdLayout::Face(parent, "NativeAdsItem", {0, 0}, {500, 150}, {1, 1, 1, 1}, 20);
  auto* item = face->gameObject().AddComponent<NativeAdsItem>();
  host::GameObject* p = &face->gameObject();
  const host::Color ink{0.15f, 0.15f, 0.2f, 1.0f};
  const host::Color soft{0.45f, 0.45f, 0.52f, 1.0f};
  item->iconImage = AdLayout::Face(p, "Icon", {-185, 0}, {110, 110}, {0.85f, 0.87f, 0.93f, 1}, 18);
  item->txtTitle = AdLayout::Text(p, "Title", "", {10, 40}, 26, {260, 34}, ink);
  item->txtSubTitle = AdLayout::Text(p, "SubTitle", "", {10, 4}, 20, {260, 30}, soft);
  item->txtSocialContext = AdLayout::Text(p, "SocialContext", "", {10, -40}, 18, {260, 28}, soft);
  auto* button =
      AdLayout::Face(p, "Call2Action", {190, -40}, {110, 48}, {0.3f, 0.45f, 0.95f, 1}, 24);
  item->txtCall2Action = AdLayout::Text(&button->gameObject(), "Label", "", {0, 0}, 20, {100, 40},
                                        host::Color::White());
  item->btnCall2Action = AdLayout::ButtonOn(button);
  item->btnCall2Action->onClick.Add([item] { item->OnInhouseNativeAdClicked(); });
  return item;
}

void NativeAdsItem::OnEnable() {
  LoadCrossPromotion();
}

void NativeAdsItem::LoadCrossPromotion() {
  const std::optional<NativeAdConfig>& cross = Cross();
  if (!cross) return;
  // With no entry picked, the texts, the icon and _url all keep their earlier values.
  if (!cross->currentcross) {
    host::Log::Error("null");
    return;
  }
  const CrossPromotionModel& entry = *cross->currentcross;
  auto& text = host::Localization::Instance();
  // The title is shown as it stands in the entry; the other three texts are localization keys and
  // are looked up.
  if (txtTitle != nullptr) txtTitle->SetText(entry.title);
  if (txtSubTitle != nullptr) txtSubTitle->SetText(text.Get(entry.subtitle));
  if (txtCall2Action != nullptr) txtCall2Action->SetText(text.Get(entry.textbtn));
  if (txtSocialContext != nullptr) txtSocialContext->SetText(text.Get(entry.socialcontext));
  // Kept as a copy, so a click opens the address of the entry on display even if another one has
  // been picked in the configuration since.
  _url = entry.googleplayURL;
  DownloadIcon(entry.iconURL);
}

void NativeAdsItem::DownloadIcon(const std::string& url) {
  if (url.empty()) return;
  // The panel may be gone by the time the picture arrives.
  std::weak_ptr<bool> alive = alive_;
  // url is captured by value because the caller's string belongs to the configuration entry, which
  // may change before the picture arrives.
  ResourceLoaderManager::Instance().DownloadSprite(
      url, [this, alive, url](std::shared_ptr<const Sprite> sprite) {
        // alive must be tested first: once the panel is destroyed its alive_ is gone, and reading
        // iconImage through this would touch freed memory.
        if (alive.expired() || !sprite || !sprite->texture || iconImage == nullptr) return;
        auto& loader = ResourceLoaderManager::Instance();
        const std::string name = IconFileName(url);
        // The widget loads its picture from a file, so the sprite has to be saved first. If saving
        // fails, the icon stays as it was.
        if (!loader.SaveToLocalCacheFile(*sprite->texture, name)) return;
        iconImage->SetImage(host::Platform::DataFolder() / (name + ".png"));
      });
}

void NativeAdsItem::OnInhouseNativeAdClicked() {
  if (_url.empty()) _url = kDefaultUrl;
  // Opened before the next pick, because LoadCrossPromotion overwrites _url with the new entry's
  // address.
  host::Platform::OpenURL(_url);
  std::optional<NativeAdConfig>& cross = Cross();
  if (cross) {
    cross->ResetAndRandomNewCross();
    LoadCrossPromotion();
  }
}

void NativeAdsItem::LoadNativeAds(const std::string& id) {
  if (impressionCamera == nullptr) {
    host::Log::Warning("Impression camera for native ads is null, no native ads will be created");
    return;
  }
  host::Log::Info("Load Native Ads With id: " + id);
}
