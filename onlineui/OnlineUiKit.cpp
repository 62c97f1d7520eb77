// The online screens' building blocks.
#include "onlineui/OnlineUiKit.hpp"

#include "host/core/GameObject.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"

namespace onlineui {

using host::ui::Create;

// Wraps host::UiKit with the online screens' defaults, such as the ink colour and the pills'
// caption size of 20. Pill and KeyPill differ only in the flag that says whether the caption is a
// localisation key.
host::Label* Text(host::GameObject* parent, const char* name, std::string_view text, host::Vec2 pos,
                  float size, host::Vec2 box) {
  return host::UiKit::Text(parent, name, text, pos, size, box, kInk);
}

host::UISprite* Box(host::GameObject* parent, const char* name, host::Vec2 pos, host::Vec2 size) {
  return host::UiKit::Rounded(parent, name, pos, size, host::Color::White(), 0.0f);
}

host::Button* Pill(host::GameObject* parent, const char* name, std::string_view caption,
                   host::Vec2 pos, host::Vec2 size, host::Color color) {
  return host::UiKit::Pill(parent, name, caption, pos, size, color, false, nullptr, 20.0f);
}

host::Button* KeyPill(host::GameObject* parent, const char* name, std::string_view key,
                      host::Vec2 pos, host::Vec2 size, host::Color color) {
  return host::UiKit::Pill(parent, name, key, pos, size, color, true, nullptr, 20.0f);
}

host::Label* Caption(host::GameObject* parent, const char* name, std::string_view key,
                     host::Vec2 pos, float size, host::Vec2 box) {
  return host::UiKit::Key(parent, name, key, pos, size, box, kInk);
}

// Both tests come before Get, so a table not yet loaded or a missing key gives a copy of the
// fallback.
std::string Localised(std::string_view key, std::string_view fallback) {
  auto& table = host::Localization::Instance();
  if (table.loaded() && table.Exists(key)) return table.Get(key);
  return std::string(fallback);
}

// Children go on the returned page, not on the root. It is anchored at the window's centre, so
// positions count from there: the top edge is y = 480, and a title at 420 sits 60 below it. The
// backdrop stretches over the whole root and is no raycast target, so it takes no touches.
host::GameObject* Page(host::GameObject& root) {
  auto* bg = Create<host::UISprite>(&root, "Background");
  bg->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
  bg->SetGradient({0.12f, 0.10f, 0.26f, 1}, {0.03f, 0.04f, 0.10f, 1});
  bg->raycastTarget = false;
  auto* page = Create<host::Widget>(&root, "Page");
  page->size = {540, 960};
  page->AnchorPoint({0.5f, 0.5f}, {0, 0});
  return &page->gameObject();
}

}  // namespace onlineui
