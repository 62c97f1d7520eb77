// The "ContinuePopup" offer after a lost run: the price in diamonds, a message about the best
// score or the next award, and eight seconds to decide before the run ends.
#pragma once

#include <any>
#include <cstdint>

#include "host/scene/SceneController.hpp"

namespace host {
class Button;
class Countdown;
class GameObject;
class Label;
}  // namespace host

class MainGameSceneController;

// Which message the offer shows: the points scored (only when they reach the best), the tiles
// to the next star or crown, or the points still missing to the best.
enum class ContinueMessage { None, Scored, NextAward, BeatBest };
ContinueMessage ContinueMessageFor(int score, int best, int tillNextStar, int star);

class ContinuePopUpController : public host::SceneController {
 public:
  static constexpr double kCountdownSeconds = 8.0;

  host::Countdown* countdown = nullptr;
  host::Label* starView = nullptr;   // the next star, when that is the message
  host::Label* crownView = nullptr;  // the next crown, when that is the message
  host::Label* lbSupportiveMessage = nullptr;
  host::Label* lbEncourageMessage = nullptr;
  host::Label* lbPriceToContinue = nullptr;
  host::Button* continueButton = nullptr;
  host::Button* finishButton = nullptr;
  host::Button* freeDiamondsButton = nullptr;  // shown when the price is more than the player has
  int priceToContinue = 0;
  MainGameSceneController* maingame = nullptr;

  // `data` holds the game screen's controller.
  void OnSet(const std::any& data) override;
  void OnShown() override;
  void OnHidden() override;
  // Pays and continues the run; with too few diamonds the countdown stops, the offer stays and
  // says how many are missing, with the free-diamonds video beside it.
  void ContinueGame();
  // Takes the continue's price from the player's diamonds and saves it: false, untouched, when
  // the balance is short. A continue is paid once, whenever the game may be stopped.
  static bool PayForContinue(std::int32_t price);
  // Ends the run (the finish button, the countdown's end, the back key).
  void FinishGame();
  void OnKeyBack() override { FinishGame(); }

  static host::SceneController* Build(host::GameObject& root);

 private:
  // Set by the first answer of a showing: a second tap, key or the countdown's end in the same
  // showing does nothing (it would pay or end the run again).
  bool answered_ = false;
};
