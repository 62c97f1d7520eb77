// The look shared by the menu screens: colours and small builders for text, shapes and buttons.
#pragma once

#include <string_view>

#include "host/core/Math.hpp"

namespace host {
class Button;
class GameObject;
class Label;
class UISprite;
}  // namespace host

class MenuStyle {
 public:
  static constexpr host::Color kInk{0.95f, 0.96f, 1.0f, 1.0f};
  static constexpr host::Color kDim{0.66f, 0.69f, 0.80f, 1.0f};
  static constexpr host::Color kCard{0.17f, 0.19f, 0.29f, 1.0f};
  static constexpr host::Color kBar{0.09f, 0.10f, 0.17f, 1.0f};
  static constexpr host::Color kAccent{0.20f, 0.62f, 0.95f, 1.0f};
  static constexpr host::Color kDiamond{0.35f, 0.80f, 1.0f, 1.0f};
  static constexpr host::Color kLife{0.93f, 0.29f, 0.40f, 1.0f};
  static constexpr host::Color kGold{1.0f, 0.80f, 0.25f, 1.0f};
  static constexpr host::Color kGreen{0.30f, 0.78f, 0.45f, 1.0f};
  static constexpr host::Color kOff{0.35f, 0.37f, 0.45f, 1.0f};

  // A one-line label (plain text) at `pos` in a box of `box`.
  static host::Label* Text(host::GameObject* parent, const char* name, std::string_view text,
                           host::Vec2 pos, float fontSize, host::Vec2 box,
                           host::Color colour = kInk);
  // The same with a localisation key.
  static host::Label* Key(host::GameObject* parent, const char* name, std::string_view key,
                          host::Vec2 pos, float fontSize, host::Vec2 box,
                          host::Color colour = kInk);
  static host::UISprite* Rounded(host::GameObject* parent, const char* name, host::Vec2 pos,
                                 host::Vec2 size, host::Color colour, float radius);
  // A rounded face with a button and a centred label (plain text or, with `isKey`, a key).
  static host::Button* Pill(host::GameObject* parent, const char* name, std::string_view caption,
                            host::Vec2 pos, host::Vec2 size, host::Color colour, bool isKey = false,
                            host::Label** label = nullptr);
  // A full-window backdrop for a screen.
  static void Backdrop(host::GameObject& root);
};
