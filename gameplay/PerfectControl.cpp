// Rotating rating slots.
#include "gameplay/PerfectControl.hpp"

void PerfectControl::ShowStatus(int status) {
  if (lstPerfect.empty()) return;
  if (count < 0 || count >= static_cast<int>(lstPerfect.size())) count = 0;
  PerfectEffect* slot = lstPerfect[static_cast<std::size_t>(count)];
  ++shown;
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
