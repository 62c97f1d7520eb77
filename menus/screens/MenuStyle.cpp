// Builders of the menus' widgets.
#include "menus/screens/MenuStyle.hpp"

#include "host/core/GameObject.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"

using host::ui::Create;

// Small factories that give the menus' labels, panels and buttons one look. Text and Rounded
// create the basic widgets; Key is a Text whose wording comes from a key, and Pill puts either
// kind of label on a Rounded face and makes it a button. Positions are local to the parent.
host::Label* MenuStyle::Text(host::GameObject* parent, const char* name, std::string_view text,
                             host::Vec2 pos, float fontSize, host::Vec2 box, host::Color colour) {
  auto* l = Create<host::Label>(parent, name);
  l->SetText(text);
  l->fontSize = fontSize;
  l->size = box;
  l->color = colour;
  l->wrap = false;
  l->gameObject().localPosition = {pos.x, pos.y, 0};
  return l;
}

host::Label* MenuStyle::Key(host::GameObject* parent, const char* name, std::string_view key,
                            host::Vec2 pos, float fontSize, host::Vec2 box, host::Color colour) {
  host::Label* l = Text(parent, name, "", pos, fontSize, box, colour);
  l->SetKey(key);
  return l;
}

host::UISprite* MenuStyle::Rounded(host::GameObject* parent, const char* name, host::Vec2 pos,
                                   host::Vec2 size, host::Color colour, float radius) {
  auto* s = Create<host::UISprite>(parent, name);
  s->size = size;
  // Square corners are a plain fill, much cheaper to draw in software.
  if (radius > 0.0f) {
    // The radius is in the same units as the size, so half the height gives fully round ends, as
    // Pill asks for.
    s->SetRounded(colour, radius);
  } else {
    s->SetSolid(colour);
  }
  s->gameObject().localPosition = {pos.x, pos.y, 0};
  return s;
}

host::Button* MenuStyle::Pill(host::GameObject* parent, const char* name, std::string_view caption,
                              host::Vec2 pos, host::Vec2 size, host::Color colour, bool isKey,
                              host::Label** label) {
  host::UISprite* face = Rounded(parent, name, pos, size, colour, size.y * 0.5f);
  // The lettering follows the height: a 300 by 64 pill gets a font size of about 26.9 and a label
  // box 284 wide, 8 units in from each end.
  host::Label* text = isKey ? Key(&face->gameObject(), "Label", caption, {0, 0}, size.y * 0.42f,
                                  {size.x - 16, size.y})
                            : Text(&face->gameObject(), "Label", caption, {0, 0}, size.y * 0.42f,
                                   {size.x - 16, size.y});
  if (label != nullptr) *label = text;
  // The button sits on the same object as the face, so a caller can get the sprite from the
  // button's object, as LastPlayItem does to fade it.
  return face->gameObject().AddComponent<host::Button>();
}

void MenuStyle::Backdrop(host::GameObject& root) {
  auto* bg = Create<host::UISprite>(&root, "Background");
  // Anchored to all four edges with no offsets, so it fills the root at any window size.
  bg->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
  bg->SetSolid({0.08f, 0.09f, 0.17f, 1});
}
