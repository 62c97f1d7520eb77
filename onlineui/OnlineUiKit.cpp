// The online screens' building blocks.
#include "onlineui/OnlineUiKit.hpp"

#include "host/core/GameObject.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISprite.hpp"

namespace onlineui {

using host::ui::Create;

host::Label* Text(host::GameObject* parent, const char* name, std::string_view text, host::Vec2 pos,
                  float size, host::Vec2 box) {
  auto* l = Create<host::Label>(parent, name);
  l->SetText(text);
  l->fontSize = size;
  l->size = box;
  l->color = kInk;
  l->wrap = false;
  l->gameObject().localPosition = {pos.x, pos.y, 0};
  return l;
}

host::UISprite* Box(host::GameObject* parent, const char* name, host::Vec2 pos, host::Vec2 size) {
  auto* s = Create<host::UISprite>(parent, name);
  s->size = size;
  s->gameObject().localPosition = {pos.x, pos.y, 0};
  return s;
}

host::Button* Pill(host::GameObject* parent, const char* name, std::string_view caption,
                   host::Vec2 pos, host::Vec2 size, host::Color color) {
  auto* face = Box(parent, name, pos, size);
  face->SetRounded(color, size.y / 2);
  auto* label = Text(&face->gameObject(), "Label", caption, {0, 0}, 20, size);
  label->color = host::Color::White();
  return face->gameObject().AddComponent<host::Button>();
}

host::Button* KeyPill(host::GameObject* parent, const char* name, std::string_view key,
                      host::Vec2 pos, host::Vec2 size, host::Color color) {
  host::Button* button = Pill(parent, name, "", pos, size, color);
  if (host::GameObject* label = button->gameObject().FindChild("Label")) {
    if (auto* text = label->GetComponent<host::Label>()) text->SetKey(key);
  }
  return button;
}

host::Label* Caption(host::GameObject* parent, const char* name, std::string_view key,
                     host::Vec2 pos, float size, host::Vec2 box) {
  host::Label* label = Text(parent, name, "", pos, size, box);
  label->SetKey(key);
  return label;
}

std::string Localised(std::string_view key, std::string_view fallback) {
  auto& table = host::Localization::Instance();
  if (table.loaded() && table.Exists(key)) return table.Get(key);
  return std::string(fallback);
}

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
