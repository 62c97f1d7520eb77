// One slot of the rating pop-up: a picture per rating and a short "show" animation.
#pragma once

#include <vector>

#include "gameplay/PlainTween.hpp"
#include "gameplay/TilePicture.hpp"
#include "host/core/Component.hpp"

class BoardLabel;

class PerfectEffect : public host::Component {
 public:
  host::SpriteRenderer* spriteImage = nullptr;
  BoardLabel* caption = nullptr;  // the rating's word
  // Index 0 plain, 1 bad, 2 good, 3 perfect.
  std::vector<TilePicture> lstSprite;
  int shown = 0;  // picture shown last (for tests)
  int animations = 0;

  void ShowNormal();
  void ShowBad() { ShowAnimated(1); }
  void ShowGood() { ShowAnimated(2); }
  void ShowPerfect() { ShowAnimated(3); }
  // Takes the slot off the board at once (another slot shows the newer rating).
  void Hide();
  bool Visible() const;

  // The "show" animation: a pop from 0.6 to full size in 0.12 s, 0.25 s held, a 0.2 s fade.
  // Stepped here, so every rating reuses the slot without allocating.
  void Update() override;

 private:
  void Use(int index);
  void ShowAnimated(int index);
  void SetAlpha(float a);
  PlainTween pop_;
  PlainTween fade_;
  float holdLeft_ = -1.0f;
};
