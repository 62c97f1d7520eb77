// Small building blocks shared by the online screens: texts, boxes, pill buttons, localised texts.
#pragma once

#include <string>
#include <string_view>

#include "host/core/Math.hpp"

namespace host {
class Button;
class GameObject;
class Label;
class UISprite;
}  // namespace host

namespace onlineui {

inline constexpr host::Color kInk{0.95f, 0.96f, 1.0f, 1.0f};
inline constexpr host::Color kDim{0.70f, 0.74f, 0.86f, 1.0f};
inline constexpr host::Color kAccent{0.20f, 0.62f, 0.95f, 1.0f};
inline constexpr host::Color kGold{1.0f, 0.82f, 0.30f, 1.0f};
inline constexpr host::Color kPanel{0.16f, 0.18f, 0.30f, 0.92f};

host::Label* Text(host::GameObject* parent, const char* name, std::string_view text, host::Vec2 pos,
                  float size, host::Vec2 box = {500, 40});
host::UISprite* Box(host::GameObject* parent, const char* name, host::Vec2 pos, host::Vec2 size);
host::Button* Pill(host::GameObject* parent, const char* name, std::string_view caption,
                   host::Vec2 pos, host::Vec2 size, host::Color color = kAccent);
// The same with a localisation key for the caption.
host::Button* KeyPill(host::GameObject* parent, const char* name, std::string_view key,
                      host::Vec2 pos, host::Vec2 size, host::Color color = kAccent);
// A label showing a localisation key's text.
host::Label* Caption(host::GameObject* parent, const char* name, std::string_view key,
                     host::Vec2 pos, float size, host::Vec2 box = {500, 40});
// The text of a localisation key, or `fallback` when the table does not have it.
std::string Localised(std::string_view key, std::string_view fallback);
// A full-window backdrop and a centred 540 x 960 page to lay the screen out on.
host::GameObject* Page(host::GameObject& root);

}  // namespace onlineui
