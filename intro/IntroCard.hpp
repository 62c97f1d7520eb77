// The card and pill buttons the intro pop-ups are made of.
#pragma once

#include "host/core/Math.hpp"

namespace host {
class Button;
class GameObject;
class Label;
class UISprite;
}  // namespace host

namespace intro {
host::UISprite* Card(host::GameObject& root, float width, float height);
host::Label* CardText(host::GameObject* parent, const char* name, const char* key, float y,
                      float fontSize, float height);
host::Button* Pill(host::GameObject* parent, const char* name, const char* key, host::Color colour,
                   float x, float y);
}  // namespace intro
