// The red marker drawn where a wrong press landed, sized by the height of its row's tile.
#pragma once

#include "gameplay/TileRules.hpp"
#include "host/core/Component.hpp"
#include "host/render/SpriteRenderer.hpp"

class NoteDie : public host::Component {
 public:
  host::SpriteRenderer* sprite = nullptr;
  void Setup(int height);
};
