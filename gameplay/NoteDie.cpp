// Wrong-press marker sizing.
#include "gameplay/NoteDie.hpp"

#include <cmath>

#include "host/core/GameObject.hpp"

// Stretches only the marker's vertical scale to suit the row; without a sprite nothing happens.
void NoteDie::Setup(int height) {
  if (sprite != nullptr) sprite->gameObject().localScale.y = NoteDieScale(height);
}
