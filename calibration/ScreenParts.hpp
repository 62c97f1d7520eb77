// The widgets the calibration and controls screens are made of: labels, boxes, pill buttons
// and the full-window backdrop with its 540 x 960 page.
#pragma once

#include <string_view>

#include "host/core/Math.hpp"
#include "host/render/Drawable.hpp"
#include "host/ui/UiKit.hpp"

namespace host {
class Button;
class GameObject;
class Label;
class UISprite;
}  // namespace host

class ScreenParts {
 public:
  static constexpr host::Color kInk = host::UiKit::kInk;
  static constexpr host::Color kDim = host::UiKit::kDim;
  static constexpr host::Color kAccent = host::UiKit::kAccent;
  static constexpr host::Color kPanel = host::UiKit::kCard;
  static constexpr host::Color kWarn = host::UiKit::kWarn;

  // These screens fill the window with their own buttons: the main menu's bars step aside.
  static void HideMenuBars();
  // The backdrop over the whole window and the page centred in it, titled by the text of
  // `titleKey`; answers the page.
  static host::GameObject* Page(host::GameObject& root, std::string_view titleKey);
  static host::Label* Text(host::GameObject* parent, const char* name, std::string_view text,
                           host::Vec2 pos, float size, host::Vec2 box = {500, 40});
  static host::UISprite* Box(host::GameObject* parent, const char* name, host::Vec2 pos,
                             host::Vec2 size, host::Color color, float radius);
  static host::Button* Pill(host::GameObject* parent, const char* name, std::string_view caption,
                            host::Vec2 pos, host::Vec2 size, host::Color color = kAccent);
  // The caption label of a pill made by Pill.
  static host::Label* Caption(host::Button* pill);
};
