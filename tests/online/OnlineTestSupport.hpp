// Helpers of the game-server client tests: frames until an answer arrived, bounded in real time.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "host/core/Engine.hpp"

namespace online_test {

// Runs frames (the main-thread queue empties in each) until `done` or `limit` of real time.
inline bool FramesUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(15)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    host::Engine::Get().Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace online_test
