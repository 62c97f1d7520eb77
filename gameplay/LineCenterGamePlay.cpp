// Column line looks.
#include "gameplay/LineCenterGamePlay.hpp"

#include "host/core/GameObject.hpp"

// Switches the column lines' look by index; only 0 touches the background, and it returns before
// any picture is applied.
void LineCenterGamePlay::ChooseAbTest(int index) {
  if (index == 0) {
    if (bg != nullptr) bg->SetActive(false);
    for (auto* s : listSprite) s->gameObject().SetActive(false);
    return;
  }
  for (auto* s : listSprite) (index == 1 ? ab1 : ab2).ApplyTo(*s);
}
