// Language rows.
#include "menus/screens/ChooseLanguageItemView.hpp"

#include <algorithm>
#include <cctype>

#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/LanguageNames.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"
#include "loader/AssetDownloader.hpp"
#include "util/MessageBus.hpp"

namespace {
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  // The size test must come first, because std::equal with three iterators reads as many
  // characters from b as a has. The cast is needed because std::tolower is undefined for negative
  // values, which bytes of UTF-8 text have where char is signed.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

ChooseLanguageItemView* ChooseLanguageItemView::Build(host::GameObject* parent) {
  auto* face = host::UiKit::Rounded(parent, "Language", {0, 0}, {400, 72}, host::UiKit::kCard, 20);
  auto* v = face->gameObject().AddComponent<ChooseLanguageItemView>();
  v->flagIcon =
      host::UiKit::Rounded(&face->gameObject(), "Flag", {-150, 0}, {72, 48}, host::UiKit::kOff, 6);
  // Keeps the flag from catching taps meant for the row's button.
  v->flagIcon->raycastTarget = false;
  v->lbLanguage = host::UiKit::Text(&face->gameObject(), "Name", "", {10, 0}, 28, {220, 50});
  v->lbLanguage->align = host::HAlign::Left;
  // The mark is held as an object of its own, so LanguageSelected can show or hide it without
  // touching the row.
  v->selected = &host::UiKit::Text(&face->gameObject(), "Selected", "\xE2\x9C\x93", {165, 0}, 34,
                                   {44, 44}, host::UiKit::kGreen)
                     ->gameObject();
  v->button = face->gameObject().AddComponent<host::Button>();
  v->button->onClick.Add([v] { v->ChooseLanguageClick(); });
  return v;
}

void ChooseLanguageItemView::InitUI(const std::string& currLanguage, const std::string& myLanguage,
                                    const std::string& url) {
  // The key is kept for later calls: Refesh compares with it and ChooseLanguageClick passes it to
  // SetLanguage.
  language = myLanguage;
  // Each language by its own name; the stored key stays as it is.
  lbLanguage->SetText(host::LanguageNames::OwnName(myLanguage));
  LanguageSelected(myLanguage == currLanguage);
  DownloadIcon(url);
}

// Case does not count here, so a row stored as "English" is ticked for "ENGLISH" too.
void ChooseLanguageItemView::Refesh(const std::string& currLanguage) {
  LanguageSelected(SameIgnoringCase(language, currLanguage));
}

void ChooseLanguageItemView::LanguageSelected(bool isSelected) {
  selected->SetActive(isSelected);
}

// The message carries the language that Localization reports after the change, not the row's key,
// so SetLanguage has to run first. The tick is left to Refesh.
void ChooseLanguageItemView::ChooseLanguageClick() {
  host::Localization& loc = host::Localization::Instance();
  loc.SetLanguage(language);
  MessageBus::Annouce(Message(MessageBusType::LanguageChanged, loc.language()));
}

void ChooseLanguageItemView::DownloadIcon(const std::string& url) {
  // With an empty url the plain placeholder stays. A picture already shown for the same url is not
  // fetched again, while a first download that failed leaves flagShown false, so a later InitUI
  // tries again.
  if (url.empty() || (flagShown && url == flagUrl)) return;
  flagUrl = url;
  AssetDownloader::Initialize();
  ChooseLanguageItemView* self = this;
  AssetDownloader::Instance()->DownloadAndCacheAsset(
      url, 0, {},
      [url](const std::string& error) {
        host::Log::Warning("The flag " + url + " could not be downloaded: " + error);
      },
      [self, url](WebRequestPtr) {
        // The stored copy is the picture: shown at its own size.
        const auto stored = AssetDownloader::StoredCopyPath(url);
        if (!stored || !self->flagIcon->SetImage(stored->string())) {
          host::Log::Warning("The flag " + url + " is not a picture");
          return;
        }
        self->flagIcon->MakePixelPerfect();
        // The placeholder's colour would otherwise tint the picture; white leaves its own colours
        // as they are.
        self->flagIcon->color = host::Color::White();
        self->flagShown = true;
      },
      15.0f);
}
