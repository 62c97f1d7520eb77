// The "get ready" cue: a word on the empty board between the start press and the moment the
// first tile of the run comes into view.
#pragma once

#include "host/core/Component.hpp"

class BoardLabel;
class ChordiaGamePlay;
class InGameUIController;

class GetReadyCue : public host::Component {
 public:
  // Localisation key of the cue's text.
  static constexpr const char* kTextKey = "450";
  // A board that fills sooner than this after the start press gets no cue (it would only flash).
  static constexpr float kShortestWait = 0.3f;
  static constexpr float kFadeSeconds = 0.25f;

  BoardLabel* label = nullptr;
  InGameUIController* board = nullptr;
  ChordiaGamePlay* stream = nullptr;

  // Seconds until the bottom of the run's first tile reaches the top of the screen at the
  // board's speed; 0 when it is already in view, negative when there is no tile or no motion.
  static float SecondsUntilFirstTile(InGameUIController& board);
  bool IsShown() const;

  void Start() override;
  void Update() override;

 private:
  enum class Phase { Armed, Shown, Fading, Done };
  void Hide();
  Phase phase_ = Phase::Done;
  float alpha_ = 0.0f;
};
