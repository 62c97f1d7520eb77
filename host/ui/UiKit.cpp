// Builders of the shared look.
#include "host/ui/UiKit.hpp"

#include "host/core/GameObject.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"

namespace host {

// Builds labels, faces, buttons and the pop-up card by creating child objects, setting up their
// components and placing them by local position. The builders stack: Key goes through Text, Pill
// lays a label on a Rounded face, and Card adds a round face and an icon to its body. Text turns
// wrapping off, so a caller that wants several lines turns it on afterwards.
Label* UiKit::Text(GameObject* parent, const char* name, std::string_view text, Vec2 pos,
                   float fontSize, Vec2 box, Color colour) {
  Label* l = Label::Make(parent, name, pos, fontSize, box, colour);
  l->SetText(text);
  l->wrap = false;
  return l;
}

Label* UiKit::Key(GameObject* parent, const char* name, std::string_view key, Vec2 pos,
                  float fontSize, Vec2 box, Color colour) {
  Label* l = Text(parent, name, "", pos, fontSize, box, colour);
  l->SetKey(key);
  return l;
}

UISprite* UiKit::Rounded(GameObject* parent, const char* name, Vec2 pos, Vec2 size, Color colour,
                         float radius) {
  auto* s = ui::Create<UISprite>(parent, name);
  s->size = size;
  if (radius > 0.0f) {
    s->SetRounded(colour, radius);
  } else {
    s->SetSolid(colour);
  }
  s->gameObject().localPosition = {pos.x, pos.y, 0};
  return s;
}

Button* UiKit::Pill(GameObject* parent, const char* name, std::string_view caption, Vec2 pos,
                    Vec2 size, Color colour, bool isKey, Label** label, float textSize) {
  // Half the height as radius makes the ends half circles: 64 high gives 32.
  UISprite* face = Rounded(parent, name, pos, size, colour, size.y * 0.5f);
  // Without a positive textSize, a face 64 high gets 26.88.
  const float points = textSize > 0.0f ? textSize : size.y * 0.42f;
  const Vec2 box{size.x - 16, size.y};
  Label* text = isKey ? Key(&face->gameObject(), "Label", caption, {0, 0}, points, box)
                      : Text(&face->gameObject(), "Label", caption, {0, 0}, points, box);
  if (label != nullptr) *label = text;
  return face->gameObject().AddComponent<Button>();
}

UISprite* UiKit::IconSprite(GameObject* parent, const char* name, Icon icon, Vec2 pos, float size,
                            Color tint) {
  auto* s = ui::Create<UISprite>(parent, name);
  s->size = {size, size};
  s->SetIcon(icon, tint);
  // Touches pass through the icon to the face beneath, so the cross does not block its close
  // button.
  s->raycastTarget = false;
  s->gameObject().localPosition = {pos.x, pos.y, 0};
  return s;
}

void UiKit::Backdrop(GameObject& root) {
  auto* bg = ui::Create<UISprite>(&root, "Background");
  bg->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
  bg->SetSolid({0.08f, 0.09f, 0.17f, 1});
}

UiKit::PopupCard UiKit::Card(GameObject& root, Vec2 size, Color face, float radius, bool closable,
                             Vec2 at) {
  PopupCard c;
  c.card = Rounded(&root, "Card", at, size, face, radius);
  c.body = &c.card->gameObject();
  // Without a close button, `close` stays null, so check it before wiring a click.
  if (!closable) return c;
  // Measured from the card's centre: a 400 x 300 card gives (160, 110), and the 56-unit button
  // ends 12 units from both edges.
  const Vec2 corner{size.x * 0.5f - 40.0f, size.y * 0.5f - 40.0f};
  UISprite* button = Rounded(c.body, "Close", corner, {56, 56}, kCloseFace, 28.0f);
  IconSprite(&button->gameObject(), "Cross", Icon::Close, {0, 0}, 24, Color::White());
  c.close = button->gameObject().AddComponent<Button>();
  return c;
}

}  // namespace host
