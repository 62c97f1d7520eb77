// Small builders the house ad widgets share: a text, a rounded face, a button on a face.
#pragma once

#include <string_view>

#include "host/core/Math.hpp"

namespace host {

class Button;
class GameObject;
class Label;
class UISprite;

class AdLayout {
 public:
  static Label* Text(GameObject* parent, const char* name, std::string_view text, Vec2 pos,
                     float size, Vec2 box, Color colour);
  static UISprite* Face(GameObject* parent, const char* name, Vec2 pos, Vec2 size, Color colour,
                        float radius);
  static Button* ButtonOn(UISprite* face);
  // A full-window layer under the interface root, drawn at canvas order `order`.
  static GameObject* Layer(const char* name, int order);
};

}  // namespace host
