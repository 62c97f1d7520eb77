// Builders of the house ad widgets.
#include "host/ads/AdLayout.hpp"

#include "host/core/GameObject.hpp"
#include "host/render/Drawable.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"

namespace host {

// Builds the pieces the ad views are put together from. A view starts with its own stretched
// canvas layer, hangs texts and faces on it at local positions, and turns a face into a button by
// adding a component to the same object. The returned pointers let the caller go on adjusting what
// was built.
Label* AdLayout::Text(GameObject* parent, const char* name, std::string_view text, Vec2 pos,
                      float size, Vec2 box, Color colour) {
  auto* l = ui::Create<Label>(parent, name);
  l->SetText(text);
  l->fontSize = size;
  l->size = box;
  l->color = colour;
  l->wrap = true;
  l->gameObject().localPosition = {pos.x, pos.y, 0};
  return l;
}

UISprite* AdLayout::Face(GameObject* parent, const char* name, Vec2 pos, Vec2 size, Color colour,
                         float radius) {
  auto* s = ui::Create<UISprite>(parent, name);
  s->size = size;
  // A radius of 0 or less picks the plain square fill.
  if (radius > 0) {
    s->SetRounded(colour, radius);
  } else {
    s->SetSolid(colour);
  }
  s->gameObject().localPosition = {pos.x, pos.y, 0};
  return s;
}

Button* AdLayout::ButtonOn(UISprite* face) {
  return face->gameObject().AddComponent<Button>();
}

GameObject* AdLayout::Layer(const char* name, int order) {
  GameObject* root = SceneStack::Instance().uiRoot();
  auto* layer = ui::Create<Widget>(root, name);
  layer->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
  layer->ApplyAnchors();
  // The canvas carries the order, so a whole ad is stacked by one number.
  layer->gameObject().AddComponent<Canvas>()->sortingOrder = order;
  return &layer->gameObject();
}

}  // namespace host
