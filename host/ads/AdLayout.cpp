// Builders of the house ad widgets.
#include "host/ads/AdLayout.hpp"

#include "host/core/GameObject.hpp"
#include "host/render/Drawable.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"

namespace host {

Label* AdLayout::Text(GameObject* parent, const char* name, std::string_view text, Vec2 pos,
                      float size, Vec2 box, Color colour) {
  Label* l = UiKit::Text(parent, name, text, pos, size, box, colour);
  l->wrap = true;  // ad copy runs over several lines
  return l;
}

UISprite* AdLayout::Face(GameObject* parent, const char* name, Vec2 pos, Vec2 size, Color colour,
                         float radius) {
  return UiKit::Rounded(parent, name, pos, size, colour, radius);
}

// The button goes on the face's own object, so `face` must not be null and the two live and die
// together.
Button* AdLayout::ButtonOn(UISprite* face) {
  return face->gameObject().AddComponent<Button>();
}

// The layer hangs under the interface root, not under the caller's object, so whoever asks for it
// has to destroy it.
GameObject* AdLayout::Layer(const char* name, int order) {
  GameObject* root = SceneStack::Instance().uiRoot();
  auto* layer = ui::Create<Widget>(root, name);
  layer->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
  // Applied here at once, so the caller gets a layer already stretched over its parent.
  layer->ApplyAnchors();
  layer->gameObject().AddComponent<Canvas>()->sortingOrder = order;
  return &layer->gameObject();
}

}  // namespace host
