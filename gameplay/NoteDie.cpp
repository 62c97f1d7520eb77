// Wrong-press marker sizing.
#include "gameplay/NoteDie.hpp"

#include <cmath>

#include "host/core/GameObject.hpp"

float NoteDieScale(int height) {
  return std::floor((static_cast<float>(height) / 480.0f) * 100.0f / 1.01f);
}

void NoteDie::Setup(int height) {
  if (sprite != nullptr) sprite->gameObject().localScale.y = NoteDieScale(height);
}
