// The daily quests introduction.
#include "intro/IntroQuests.hpp"

#include "host/core/GameObject.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/UISprite.hpp"
#include "intro/IntroCard.hpp"
#include "menus/SceneManager.hpp"

// Builds a pop-up card with two texts and one button, and wires that button to CloseScene, which
// closes through the scene manager. The click handler keeps a plain pointer to the controller,
// which sits on the same root as the button.
host::SceneController* IntroQuests::Build(host::GameObject& root) {
  auto* c = root.AddComponent<IntroQuests>();
  host::UISprite* card = intro::Card(root, 460, 320);
  intro::CardText(&card->gameObject(), "Title", "629", 105.0f, 34.0f, 50.0f);
  intro::CardText(&card->gameObject(), "Text", "630", 20.0f, 26.0f, 110.0f);
  c->closeButton =
      intro::Pill(&card->gameObject(), "Close", "631", {0.2f, 0.62f, 0.95f, 1.0f}, 0.0f, -105.0f);
  c->closeButton->onClick.Add([c] { c->CloseScene(); });
  return c;
}

void IntroQuests::CloseScene() {
  SceneManager::Instance()->CloseScene();
}
