// The pause menu's layout and buttons.
#include "game/PauseOverlay.hpp"

#include <string_view>

#include "host/core/GameObject.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"

namespace {

using host::Color;
using host::GameObject;
using host::Vec2;
using host::ui::Create;

// The three buttons share one size, so only key, height and colour vary. Rows 110 apart (60, -50,
// -160) and 84 high leave gaps of 26.
host::Button* MenuButton(GameObject* parent, const char* name, std::string_view key, float y,
                         Color colour) {
  return host::UiKit::Pill(parent, name, key, {0, y}, {360, 84}, colour, true, nullptr, 34.0f);
}

}  // namespace

// The overlay only reports the player's choice through its events; holding, restarting or leaving
// the run is up to the listeners.
PauseOverlay* PauseOverlay::Build(GameObject& parent) {
  auto* shade = Create<host::UISprite>(&parent, "PauseOverlay");
  shade->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
  shade->SetSolid({0.02f, 0.03f, 0.08f, 0.72f});
  GameObject* root = &shade->gameObject();
  auto* overlay = root->AddComponent<PauseOverlay>();

  host::UiKit::Key(root, "Title", "game_paused", {0, 220}, 56, {420, 80}, Color::White());

  overlay->resumeButton = MenuButton(root, "Resume", "game_resume", 60, {0.25f, 0.72f, 0.45f, 1});
  overlay->restartButton =
      MenuButton(root, "Restart", "game_restart", -50, {0.25f, 0.55f, 0.92f, 1});
  overlay->menuButton = MenuButton(root, "Menu", "game_song_list", -160, {0.55f, 0.57f, 0.64f, 1});
  // These handlers keep a plain pointer, so the buttons must not outlive the overlay; both hang
  // under the same root object.
  overlay->resumeButton->onClick.Add([overlay] { overlay->onResume.Invoke(); });
  overlay->restartButton->onClick.Add([overlay] { overlay->onRestart.Invoke(); });
  overlay->menuButton->onClick.Add([overlay] { overlay->onMenu.Invoke(); });
  // shown() reads this same active flag and the game screen takes it as "paused", so the overlay
  // has to start inactive.
  root->SetActive(false);
  return overlay;
}

void PauseOverlay::Show() {
  gameObject().SetActive(true);
}

void PauseOverlay::Hide() {
  gameObject().SetActive(false);
}

bool PauseOverlay::shown() const {
  return gameObject().activeSelf();
}
