// Widget helpers shared by the calibration and controls screens.
#include "calibration/ScreenParts.hpp"

#include "host/core/GameObject.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"
#include "menus/MainMenuState.hpp"
#include "menus/SceneManager.hpp"

using host::ui::Create;

// Does nothing when there is no scene manager or it has no main menu, so a screen can call this
// without either.
void ScreenParts::HideMenuBars() {
  if (SceneManager::HasInstance() && SceneManager::Instance()->mainMenu != nullptr) {
    SceneManager::Instance()->mainMenu->SetMenuState(MainMenuState::HideAll);
  }
}

host::GameObject* ScreenParts::Page(host::GameObject& root, std::string_view titleKey) {
  // Backdrop and page are siblings under the root: the backdrop stretches with the window while
  // the page keeps its fixed size at the centre.
  auto* bg = Create<host::UISprite>(&root, "Background");
  bg->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
  bg->SetGradient({0.10f, 0.12f, 0.22f, 1}, {0.04f, 0.04f, 0.08f, 1});
  bg->raycastTarget = true;  // taps on the empty page stop here
  auto* page = Create<host::Widget>(&root, "Page");
  page->size = {540, 960};
  page->AnchorPoint({0.5f, 0.5f}, {0, 0});
  host::Label* heading = Text(&page->gameObject(), "Title", "", {0, 430}, 34, {520, 50});
  // The heading is created with empty text because its words come from the key set here.
  heading->SetKey(titleKey);
  heading->color = {1.0f, 0.85f, 0.35f, 1.0f};
  return &page->gameObject();
}

host::Label* ScreenParts::Text(host::GameObject* parent, const char* name, std::string_view text,
                               host::Vec2 pos, float size, host::Vec2 box) {
  host::Label* l = host::UiKit::Text(parent, name, text, pos, size, box, kInk);
  l->wrap = true;  // the timing screens explain themselves in sentences
  return l;
}

host::UISprite* ScreenParts::Box(host::GameObject* parent, const char* name, host::Vec2 pos,
                                 host::Vec2 size, host::Color color, float radius) {
  return host::UiKit::Rounded(parent, name, pos, size, color, radius);
}

// Builds a rounded face with the caption as its child and the button on the face's own object;
// Caption relies on that nesting to find the label.
host::Button* ScreenParts::Pill(host::GameObject* parent, const char* name,
                                std::string_view caption, host::Vec2 pos, host::Vec2 size,
                                host::Color color) {
  // Half the height as radius rounds the ends fully: a pill 60 high gets a radius of 30.
  auto* face = Box(parent, name, pos, size, color, size.y / 2);
  face->raycastTarget = true;
  auto* label = Text(&face->gameObject(), "Label", caption, {0, 0}, 22, size);
  // Text turns wrapping on, so it is undone here to keep the caption on one line.
  label->wrap = false;
  label->color = host::Color::White();
  return face->gameObject().AddComponent<host::Button>();
}

// A null pill gives null, so callers must check the result before using it.
host::Label* ScreenParts::Caption(host::Button* pill) {
  return pill != nullptr ? pill->gameObject().GetComponentInChildren<host::Label>(true) : nullptr;
}
