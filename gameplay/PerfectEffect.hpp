// One slot of the rating pop-up: a picture per rating and a short "show" animation.
#pragma once

#include <vector>

#include "gameplay/TilePicture.hpp"
#include "host/core/Component.hpp"
#include "host/core/Tween.hpp"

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

 private:
  void Use(int index);
  void ShowAnimated(int index);
  host::Sequence animator_;
};
