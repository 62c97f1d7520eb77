// The red marker drawn where a wrong press landed, sized by the height of its row's tile.
#pragma once

#include "host/core/Component.hpp"
#include "host/render/SpriteRenderer.hpp"

class NoteDie : public host::Component {
 public:
  host::SpriteRenderer* sprite = nullptr;
  void Setup(int height);
};

// Vertical scale of the marker for a row tile of this height.
float NoteDieScale(int height);
