// The tutorial offer pop-up.
#include "intro/BadMessagePopup.hpp"

#include "analytics/AnalyticsHelper.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/core/Settings.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/UISprite.hpp"
#include "intro/IntroCard.hpp"
#include "intro/IntroSong.hpp"
#include "menus/SceneManager.hpp"
#include "menus/Scenes.hpp"
#include "player/GameConsts.hpp"

// Builds a card with a message and two buttons, and handles their clicks. Both handlers log the
// choice first; one then tries to start the tutorial song, the other closes the scene.
host::SceneController* BadMessagePopup::Build(host::GameObject& root) {
  auto* c = root.AddComponent<BadMessagePopup>();
  host::UISprite* card = intro::Card(root, 460, 300);
  intro::CardText(&card->gameObject(), "Message", "626", 50.0f, 30.0f, 150.0f);
  c->tutorialButton = intro::Pill(&card->gameObject(), "Tutorial", "627",
                                  {0.2f, 0.62f, 0.95f, 1.0f}, -105.0f, -95.0f);
  // The buttons are 190 wide and centred at -105 and 105, which leaves a gap of 20 between them.
  c->okayButton =
      intro::Pill(&card->gameObject(), "Okay", "628", {0.55f, 0.57f, 0.62f, 1.0f}, 105.0f, -95.0f);
  c->tutorialButton->onClick.Add([c] { c->OnTutorialClicked(); });
  c->okayButton->onClick.Add([c] { c->OnOkayClick(); });
  return c;
}

void BadMessagePopup::OnTutorialClicked() {
  host::Log::Info("BadPopupClick: TutorialClick");
  AnalyticsHelper::Instance()->LogButtonClick("BadPopupClick", "TutorialClick");
  // Saved before the song is looked for, so the flag is kept even when there is none.
  host::Settings::SetInt(GameConsts::playerPrefsTutorial, 1);
  host::Settings::Save();
  // The run must be asked for before the game scene opens; on false that scene is not opened.
  if (!intro::AskForTutorialRun(intro::FirstCatalogueSong())) {
    SceneManager::Instance()->CloseScene();  // no song to learn on: the offer just closes
    return;
  }
  SceneManager::Instance()->OpenScene(Scenes::MainGame);
}

void BadMessagePopup::OnOkayClick() {
  host::Log::Info("BadPopupClick: OkIknewIt");
  AnalyticsHelper::Instance()->LogButtonClick("BadPopupClick", "OkIknewIt");
  SceneManager::Instance()->CloseScene();
}
