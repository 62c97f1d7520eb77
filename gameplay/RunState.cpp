// The run statics' owner.
#include "gameplay/RunState.hpp"

#include "gameplay/Counter.hpp"
#include "gameplay/InGameUIController.hpp"
#include "player/GameConsts.hpp"

// Reserves the score list up front and, on destruction, resets statics that live in other classes
// and would outlive it.
RunState::RunState() : countData(10) {
  listScore.reserve(8192);
}

RunState::~RunState() {
  Counter::pefect = 0;
  Counter::good = 0;
  Counter::bad = 0;
  GameConsts::isPlayAuto = false;
  InGameUIController::scale = 1.0f;
}
