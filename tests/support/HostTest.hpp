// Test fixture: a fresh engine on a virtual clock, a temporary data folder and a log capture.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"

namespace testing_support {

// Makes a unique empty folder under the system's temporary folder; removed by the fixture.
std::filesystem::path MakeTempFolder(const std::string& prefix = "tiles-test");

class HostTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs `n` frames of the engine.
  void Frames(int n = 1);
  // Tears everything down and starts a new engine on the same data folder (a game restart).
  void Restart();

  host::Engine& engine() { return host::Engine::Get(); }
  host::Clock& clock() { return host::Engine::Get().clock(); }
  host::World& world() { return host::Engine::Get().world(); }

  std::filesystem::path dataDir;
  host::LogCapture log;
};

}  // namespace testing_support
