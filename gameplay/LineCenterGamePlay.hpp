// The board's column lines and background, with two alternative line looks.
#pragma once

#include <vector>

#include "gameplay/TilePicture.hpp"
#include "host/core/Component.hpp"

class LineCenterGamePlay : public host::Component {
 public:
  std::vector<host::SpriteRenderer*> listSprite;
  TilePicture ab1;
  TilePicture ab2;
  host::GameObject* bg = nullptr;

  // 0: background and lines hidden; 1: lines show ab1; anything else: ab2.
  void ChooseAbTest(int index);
};
