// The run's side panels in a window wider than 3:4: lane edges and key labels on the board, the
// song on the left, the run's figures and a hit-error meter on the right. Hidden otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/core/Component.hpp"

namespace host {
class GameObject;
class SpriteRenderer;
}  // namespace host

class BoardLabel;
class HitErrorMeter;

class RunSidePanels : public host::Component {
 public:
  // Windows at least this wide for their height show the panels.
  static constexpr float kWideRatio = 0.75f;
  // Screen half height in hud units while the board is at full height (a hud unit is a board
  // unit then).
  static constexpr float kHalfHeight = 1088.0f / 1.125f;
  static constexpr float kBoardHalfWidth = 544.0f;

  // What the panels show; read from the run each frame.
  struct Figures {
    int perfect = 0;
    int good = 0;
    int bad = 0;
    int combo = 0;
  };
  // Accuracy in percent: a perfect counts in full, a good 70 %, a bad 40 %; -1 before any press.
  static int AccuracyPercent(int perfect, int good, int bad);
  // The loop a run is in (from 1) and how far through it (0..1), from sounding tiles pressed and
  // the level's tile count.
  static int LoopNumber(int pressed, int levelTiles);
  static float LoopProgress(int pressed, int levelTiles);

  // Builds the panels under `hud` (the board's screen-fixed root).
  static RunSidePanels* Attach(host::GameObject* hud);

  void Start() override;
  void Update() override;
  // Whether the panels are up (for tests).
  bool Shown() const { return shown_; }
  int Combo() const { return combo_; }
  // The text of a panel line by its name ("Title", "Score", "Combo", ...; empty when unknown).
  std::string LineText(const std::string& name) const;
  std::string LaneKey(int lane) const;

 private:
  void Place(float halfWidth);
  void Refresh();
  void CountCombo();
  void SetLine(BoardLabel* label, const char* key, const std::string& value);

  host::GameObject* root_ = nullptr;
  host::GameObject* left_ = nullptr;
  host::GameObject* right_ = nullptr;
  std::array<host::SpriteRenderer*, 2> edges_{};
  std::array<BoardLabel*, 4> laneKeys_{};
  BoardLabel* title_ = nullptr;
  BoardLabel* artist_ = nullptr;
  BoardLabel* band_ = nullptr;
  BoardLabel* loop_ = nullptr;
  BoardLabel* best_ = nullptr;
  host::SpriteRenderer* cover_ = nullptr;
  BoardLabel* coverLetter_ = nullptr;
  int coverSong_ = -1;
  host::SpriteRenderer* progressBack_ = nullptr;
  host::SpriteRenderer* progressFill_ = nullptr;
  BoardLabel* score_ = nullptr;
  BoardLabel* comboLine_ = nullptr;
  BoardLabel* accuracy_ = nullptr;
  BoardLabel* perfect_ = nullptr;
  BoardLabel* good_ = nullptr;
  BoardLabel* bad_ = nullptr;
  HitErrorMeter* meter_ = nullptr;
  bool shown_ = false;
  float placedHalfWidth_ = -1.0f;
  int combo_ = 0;
  int seenHits_ = 0;
  int seenBad_ = 0;
};
