// Language chooser rows, switching and the font.
#include "menus/screens/ChooseLanguagePopUp.hpp"

#include "analytics/AnalyticsHelper.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/core/Settings.hpp"
#include "host/render/FontLibrary.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/KeyboardNavigator.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"
#include "menus/SceneManager.hpp"
#include "menus/screens/ChooseLanguageItemView.hpp"
#include "startup/ConfigManager.hpp"

namespace {
// LayoutRows moves down by this much for each visible row, so the third one sits at y = -168
// inside the container.
constexpr float kRowStep = 84.0f;
}

// Builds the frame alone; the rows come from Init, which relies on the container, closeButton and
// keys set here.
host::SceneController* ChooseLanguagePopUp::Build(host::GameObject& root) {
  auto* c = root.AddComponent<ChooseLanguagePopUp>();
  const host::UiKit::PopupCard frame = host::UiKit::Card(root, {460, 620}, host::UiKit::kCard, 26);
  host::GameObject* p = frame.body;
  host::UiKit::Key(p, "Title", "menu_choose_language", {0, 262}, 32, {420, 48});
  c->container = p->world().CreateObject("Rows", p);
  c->container->layer = p->layer;
  c->container->localPosition = {0, 190, 0};
  c->closeButton = frame.close;
  c->closeButton->onClick.Add([c] { c->ClosePopUp(); });
  c->keys = root.AddComponent<host::KeyboardNavigator>();
  c->keys->hasKeys = [c] { return host::SceneStack::Instance().Top() == c; };
  return c;
}

// The navigation provider is asked first, and a true answer ends the matter. The fallback looks
// for a case-sensitive part of the name, so "English (UK)" gets FontFutura while "english" gets
// fontArial.
void ChooseLanguagePopUp::SetupGameFont(const std::string& language) {
  if (SceneManager::Instance()->providers.navigation().SetupGameFont(language)) return;
  const bool latin = language.find("Vietnamese") != std::string::npos ||
                     language.find("English") != std::string::npos;
  host::FontLibrary& fonts = host::FontLibrary::Instance();
  const host::FontId font = fonts.LoadResource(latin ? "Fonts/FontFutura" : "Fonts/fontArial");
  // A failed load returns before the replacement is touched, so the font set earlier stays in use.
  if (font == host::kNoFont) {
    host::Log::Error("Can't load default font from resource. No text will be shown");
    return;
  }
  fonts.SetReferenceReplacement(font);
}

void ChooseLanguagePopUp::OnSet(const std::any& /*data*/) {
  Init();
}

void ChooseLanguagePopUp::OnShown() {
  // The flag keeps a repeated OnShown from subscribing the same handler twice.
  if (!listening_) {
    MessageBus::Instance()->Subscribe(MessageBusType::LanguageChanged, changed_);
    listening_ = true;
  }
}

void ChooseLanguagePopUp::OnHidden() {
  if (listening_ && MessageBus::HasInstance()) {
    MessageBus::Instance()->Unsubscribe(MessageBusType::LanguageChanged, changed_);
  }
  listening_ = false;
}

// Can run on each opening: existing rows are refilled in order and new ones are built only when
// the list has grown.
void ChooseLanguagePopUp::Init() {
  const std::string current = host::Localization::Instance().language();
  const auto& entries = ConfigManager::Instance().GameConfigs().localizeConfig;
  std::size_t used = 0;
  for (const std::string& entry : entries) {
    const std::size_t hash = entry.find('#');
    if (hash == std::string::npos) continue;  // fewer than two parts: no row
    const std::string name = entry.substr(0, hash);
    // An entry is the name, '#', then the flag's address; a further '#' ends the address.
    // "French#fr.png#x" gives "French" and "fr.png", and "French" alone gives no row.
    std::string url = entry.substr(hash + 1);
    if (const std::size_t more = url.find('#'); more != std::string::npos) url.resize(more);
    if (used == listLanguage.size())
      listLanguage.push_back(ChooseLanguageItemView::Build(container));
    ChooseLanguageItemView* row = listLanguage[used++];
    row->gameObject().SetActive(true);
    row->gameObject().localScale = {1, 1, 1};
    row->InitUI(current, name, url);
  }
  // Rows left over from a longer list are hidden, not destroyed, so a later Init can reuse them.
  for (std::size_t i = used; i < listLanguage.size(); ++i)
    listLanguage[i]->gameObject().SetActive(false);
  LayoutRows();
  // The focus list is rebuilt from the rows in use, so the keys cannot land on a hidden row; the
  // close button comes last.
  keys->items.clear();
  for (std::size_t i = 0; i < used; ++i) keys->items.push_back(&listLanguage[i]->gameObject());
  keys->items.push_back(&closeButton->gameObject());
}

void ChooseLanguagePopUp::LayoutRows() {
  float y = 0.0f;
  for (ChooseLanguageItemView* row : listLanguage) {
    // Hidden rows take no step, so no hole is left in the column.
    if (!row->gameObject().activeSelf()) continue;
    row->gameObject().localPosition = {0, y, 0};
    y -= kRowStep;
  }
}

void ChooseLanguagePopUp::OnLanguageChanged(const Message& message) {
  // The pointer form of any_cast gives null for another payload type instead of throwing, and such
  // a message changes nothing.
  const auto* name = std::any_cast<std::string>(&message.data);
  if (name == nullptr) return;
  SetupGameFont(*name);
  SelectLanguageController(*name);
  host::Settings::SetString("cache_language", *name);
  host::Settings::Save();
  AnalyticsHelper::Instance()->LogClickItem("Change language " + *name);
}

void ChooseLanguagePopUp::SelectLanguageController(const std::string& currLanguage) {
  for (ChooseLanguageItemView* row : listLanguage) row->Refesh(currLanguage);
}

void ChooseLanguagePopUp::ClosePopUp() {
  SceneManager::Instance()->CloseScene();
}
