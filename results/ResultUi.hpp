// Small builders shared by the result screens: labels, rounded panels and buttons on them.
#pragma once

#include <string_view>

#include "host/core/GameObject.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/Widget.hpp"

namespace result_ui {

constexpr host::Color kInk{0.15f, 0.15f, 0.22f, 1.0f};
constexpr host::Color kSoftInk{0.42f, 0.44f, 0.52f, 1.0f};
constexpr host::Color kCard{0.97f, 0.97f, 1.0f, 1.0f};
constexpr host::Color kGold{1.0f, 0.78f, 0.22f, 1.0f};
constexpr host::Color kDiamond{0.25f, 0.72f, 0.95f, 1.0f};
constexpr host::Color kGreen{0.30f, 0.78f, 0.45f, 1.0f};
constexpr host::Color kRed{0.92f, 0.32f, 0.36f, 1.0f};
constexpr host::Color kBlue{0.30f, 0.45f, 0.92f, 1.0f};
constexpr host::Color kGrey{0.62f, 0.64f, 0.70f, 1.0f};

inline host::Label* Text(host::GameObject* parent, const char* name, std::string_view text,
                         host::Vec2 pos, float size, host::Vec2 box, host::Color colour = kInk) {
  auto* l = host::ui::Create<host::Label>(parent, name);
  l->SetText(text);
  l->fontSize = size;
  l->size = box;
  l->color = colour;
  l->wrap = false;
  l->gameObject().localPosition = {pos.x, pos.y, 0};
  return l;
}

// A label showing a localisation key's text (it follows language switches).
inline host::Label* Caption(host::GameObject* parent, const char* name, std::string_view key,
                            host::Vec2 pos, float size, host::Vec2 box, host::Color colour = kInk) {
  host::Label* l = Text(parent, name, "", pos, size, box, colour);
  l->SetKey(key);
  return l;
}

inline host::UISprite* Rounded(host::GameObject* parent, const char* name, host::Vec2 pos,
                               host::Vec2 size, host::Color colour, float radius) {
  auto* s = host::ui::Create<host::UISprite>(parent, name);
  s->size = size;
  s->SetRounded(colour, radius);
  s->gameObject().localPosition = {pos.x, pos.y, 0};
  return s;
}

// A rounded button with a white caption.
inline host::Button* LabelledButton(host::GameObject* parent, const char* name,
                                    std::string_view caption, host::Vec2 pos, host::Vec2 size,
                                    host::Color colour, float textSize = 28.0f) {
  auto* face = Rounded(parent, name, pos, size, colour, size.y / 2.0f);
  Text(&face->gameObject(), "Label", caption, {0, 0}, textSize, {size.x - 16.0f, size.y},
       host::Color::White());
  return face->gameObject().AddComponent<host::Button>();
}

// The same button with a localisation key for its caption.
inline host::Button* KeyedButton(host::GameObject* parent, const char* name, std::string_view key,
                                 host::Vec2 pos, host::Vec2 size, host::Color colour,
                                 float textSize = 28.0f) {
  auto* face = Rounded(parent, name, pos, size, colour, size.y / 2.0f);
  Caption(&face->gameObject(), "Label", key, {0, 0}, textSize, {size.x - 16.0f, size.y},
          host::Color::White());
  return face->gameObject().AddComponent<host::Button>();
}

inline host::Widget* Shade(host::GameObject& root, float alpha = 0.55f) {
  auto* shade = host::ui::Create<host::UISprite>(&root, "Shade");
  shade->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
  shade->SetSolid({0, 0, 0, alpha});
  return shade;
}

}  // namespace result_ui
