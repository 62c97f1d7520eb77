// Pop-up parts of the intro scenes.
#include "intro/IntroCard.hpp"

#include "host/core/GameObject.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"

namespace intro {

// Fixes the intro pop-ups' shared look on top of UiKit: a card with no close button, dark wrapped
// text and one size of pill.
host::UISprite* Card(host::GameObject& root, float width, float height) {
  // The intro cards are acknowledged by their own button.
  return host::UiKit::Card(root, {width, height}, host::UiKit::kCardFace, 24.0f, false).card;
}

host::Label* CardText(host::GameObject* parent, const char* name, const char* key, float y,
                      float fontSize, float height) {
  host::Label* label = host::UiKit::Key(parent, name, key, {0.0f, y}, fontSize, {400, height},
                                        host::UiKit::kCardInk);
  // UiKit hands the label back with wrapping off; `height` must leave room for the wrapped lines.
  label->wrap = true;
  return label;
}

host::Button* Pill(host::GameObject* parent, const char* name, const char* key, host::Color colour,
                   float x, float y) {
  // Two pills side by side need centres more than 190 apart to leave a gap. The explicit 24
  // replaces the 26.88 that the height would give.
  return host::UiKit::Pill(parent, name, key, {x, y}, {190, 64}, colour, true, nullptr, 24.0f);
}

}  // namespace intro
