// Pop-up parts of the intro scenes.
#include "intro/IntroCard.hpp"

#include "host/core/GameObject.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"

namespace intro {

using host::ui::Create;

// Makes the card, texts and buttons of a pop-up as child widgets with fixed styling, leaving
// callers to choose keys and places. CardText and Pill need a non-null parent, because they use
// what Create returns without a test.
host::UISprite* Card(host::GameObject& root, float width, float height) {
  auto* card = Create<host::UISprite>(&root, "Card");
  card->size = {width, height};
  card->SetRounded({0.97f, 0.97f, 1.0f, 1.0f}, 24.0f);
  // Touches stop at the card, so widgets drawn behind it do not get them.
  card->raycastTarget = true;
  return card;
}

host::Label* CardText(host::GameObject* parent, const char* name, const char* key, float y,
                      float fontSize, float height) {
  auto* label = Create<host::Label>(parent, name);
  label->SetKey(key);
  label->fontSize = fontSize;
  label->size = {400, height};
  label->color = {0.15f, 0.15f, 0.2f, 1.0f};
  label->gameObject().localPosition = {0.0f, y, 0.0f};
  return label;
}

host::Button* Pill(host::GameObject* parent, const char* name, const char* key, host::Color colour,
                   float x, float y) {
  auto* face = Create<host::UISprite>(parent, name);
  face->size = {190, 64};
  // Half the height of 64, which makes the ends fully round.
  face->SetRounded(colour, 32.0f);
  face->gameObject().localPosition = {x, y, 0.0f};
  auto* label = Create<host::Label>(&face->gameObject(), "Label");
  label->SetKey(key);
  label->size = {180, 60};
  label->fontSize = 24;
  label->wrap = false;
  label->color = {1.0f, 1.0f, 1.0f, 1.0f};
  // The button sits on the face's own object, so touches on the face or its label find it by
  // climbing.
  return face->gameObject().AddComponent<host::Button>();
}

}  // namespace intro
