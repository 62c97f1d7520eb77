// Owner of the run's process-wide statics: the tally behind `Counter`, the auto-play switch
// (`isPlayAuto` of GameConsts) and the board's screen factor (`scale` of InGameUIController).
// A process reset destroys it, which puts all of them back to their start values, so a run
// after a reset starts exactly like the first run of a fresh process.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "gameplay/PressTiming.hpp"
#include "host/core/Singleton.hpp"

class RunState : public host::Singleton<RunState> {
 public:
  // Running totals by key, and every amount added under "Score" (room for long runs, so adding
  // to them does not allocate in play).
  std::unordered_map<std::string, int> countData;
  std::vector<int> listScore;
  // How early or late each rated press was (cleared with the tally at every run start).
  PressTiming pressTiming;

  ~RunState();

  // Makes sure the owner exists (the board calls it when it is built), so the statics it resets
  // are reset even when nothing has counted yet.
  static void Ensure() { Instance(); }

 private:
  friend class host::Singleton<RunState>;
  RunState();
};
