// Flying diamond.
#include "gameplay/DiamondEffectController.hpp"

#include "host/core/Engine.hpp"

// Sends the first hidden diamond to the target in 0.8 seconds and hides it on arrival, which frees
// it for reuse; when none is hidden, the call does nothing.
void DiamondEffectController::PlayEffect(host::Vec3 diamondPos) {
  host::SpriteRenderer* free = nullptr;
  for (auto* img : listDiamondIMG) {
    if (!img->gameObject().activeSelf()) {
      free = img;
      break;
    }
  }
  if (free == nullptr) return;
  host::GameObject* obj = &free->gameObject();
  obj->SetActive(true);
  obj->SetPosition(diamondPos);
  ++counterPulses;
  const host::Vec3 target = tagetTranform != nullptr ? tagetTranform->position() : diamondPos;
  host::Tweens().Move(obj, target, 0.8f).OnComplete([obj] { obj->SetActive(false); });
}
