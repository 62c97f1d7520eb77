// Fixture of the download and loader tests: a real-clock engine, the content pack served on
// loopback, and a bounded frame loop.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/HostTest.hpp"
#include "tests/support/TestWebServer.hpp"

namespace loader_test {

class LoaderFixture : public testing_support::HostTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs frames until `done` holds; false when `limit` of wall time passed first.
  bool RunUntil(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Runs frames for a while of wall time (to show that nothing more happens).
  void RunFor(std::chrono::milliseconds duration);
  // A fresh process on the same data folder, with the same server and content base.
  void RestartGame();
  void SetNetwork(bool reachable);

  static std::filesystem::path PackFolder();
  static std::string PackFile(const std::string& relative);

  std::unique_ptr<testing_support::TestWebServer> server;
};

}  // namespace loader_test
