// Small building blocks shared by the online screens: texts, boxes, pill buttons, localised texts.
#pragma once

#include <string>
#include <string_view>

#include "host/core/Math.hpp"
#include "host/ui/UiKit.hpp"

namespace host {
class Button;
class GameObject;
class Label;
class UISprite;
}  // namespace host

namespace onlineui {

inline constexpr host::Color kInk = host::UiKit::kInk;
inline constexpr host::Color kDim = host::UiKit::kDim;
inline constexpr host::Color kAccent = host::UiKit::kAccent;
inline constexpr host::Color kGold = host::UiKit::kGold;
inline constexpr host::Color kPanel = host::UiKit::kPanel;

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
