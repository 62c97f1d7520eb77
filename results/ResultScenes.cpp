// Scene registration of the result screens.
#include "results/ResultScenes.hpp"

#include "results/AchivementController.hpp"
#include "results/PopUpLevelUpScene.hpp"
#include "results/ProfilePopup.hpp"
#include "results/ResultSceneController.hpp"
#include "results/ResultTexts.hpp"
#include "results/WeeklyReward.hpp"

// Loads the built-in texts before any screen registers, then registers the five screens and
// pop-ups in turn, so fallback wording is already installed during those registrations.
void RegisterResultScenes() {
  ResultTexts::Install();
  ResultSceneController::Register();
  PopUpLevelUpScene::Register();
  AchivementController::Register();
  ProfilePopup::Register();
  WeeklyReward::Register();
}
