// Measures the latency a player feels: key presses injected at random moments into the window's
// event queue, each one starting the song player, timed to the song's position starting to move
// (through the output's own clock) and to the presentation of the frame that handled it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "host/core/Component.hpp"

class LatencyProbe : public host::Component {
 public:
  struct Settings {
    int presses = 200;
    std::uint32_t seed = 1;
    std::string song;  // an audio file the song player plays from a fixed point at every press
  };
  // p50, p99 and the worst, milliseconds.
  struct Spread {
    double p50 = 0.0, p99 = 0.0, worst = 0.0;
  };
  static Spread SpreadOf(std::vector<double> values);

  ~LatencyProbe() override;
  // Loads the song on the silent real-time output and starts the presses; the game quits after
  // the last one, printing one JSON line (Report).
  bool Begin(const Settings& settings);
  std::string Report() const;
  bool finished() const { return finished_; }
  const std::string& failure() const { return failure_; }

  void Update() override;

 private:
  void Inject();
  void Presented();

  Settings settings_;
  std::thread injector_;
  std::atomic<bool> stop_{false};
  // Trial handshake: the main thread arms a trial (song held), the injector presses and watches.
  std::atomic<int> armed_{0};
  std::atomic<bool> soundSeen_{false};
  std::atomic<std::int64_t> pressNs_{0};
  std::atomic<std::int64_t> soundNs_{0};
  bool handled_ = false;
  bool presentSeen_ = false;
  std::int64_t presentNs_ = 0;
  int trial_ = 0;
  std::vector<double> sound_;
  std::vector<double> present_;
  double framePeriodMs_ = 0.0;
  bool finished_ = false;
  std::string failure_;
};
