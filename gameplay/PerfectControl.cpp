// Rotating rating slots.
#include "gameplay/PerfectControl.hpp"

void PerfectControl::ShowStatus(int status) {
  if (lstPerfect.empty()) return;
  if (count < 0 || count >= static_cast<int>(lstPerfect.size())) count = 0;
  PerfectEffect* slot = lstPerfect[static_cast<std::size_t>(count)];
  ++shown;
  // The slots share one spot: an older rating still fading would be drawn under the new one.
  if (status != 0) {
    for (PerfectEffect* other : lstPerfect) {
      if (other != slot) other->Hide();
    }
  }
  switch (status) {
    case 2:
      slot->ShowGood();
      break;
    case 1:
      slot->ShowBad();
      break;
    case 0:
      slot->ShowNormal();
      break;
    default:
      slot->ShowPerfect();
      break;
  }
  ++count;
  if (count >= static_cast<int>(lstPerfect.size())) count = 0;
}
