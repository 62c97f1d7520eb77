// The diamond that flies from a pressed bonus tile to the diamond counter.
#pragma once

#include <vector>

#include "host/core/Singleton.hpp"
#include "host/render/SpriteRenderer.hpp"

class DiamondEffectController : public host::SingletonMono<DiamondEffectController> {
 public:
  std::vector<host::SpriteRenderer*> listDiamondIMG;
  host::GameObject* tagetTranform = nullptr;
  int counterPulses = 0;  // plays of the counter animation

  void PlayEffect(host::Vec3 diamondPos);
};
