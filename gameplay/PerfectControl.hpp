// The rating display at the perfect line: ratings appear in rotating slots.
#pragma once

#include <vector>

#include "gameplay/PerfectEffect.hpp"
#include "host/core/Component.hpp"

class PerfectControl : public host::Component {
 public:
  PerfectControl() { lstPerfect.reserve(4); }
  std::vector<PerfectEffect*> lstPerfect;
  int count = 0;
  long shown = 0;  // ratings shown since the board was built

  // 3 perfect, 2 good, 1 bad, 0 plain (no animation).
  void ShowStatus(int status);
  void PlayAnimationLine() {}
};
