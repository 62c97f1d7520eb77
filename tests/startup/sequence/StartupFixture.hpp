// Fixture of the start-up tests: a real-clock engine, the scene stack with small stand-ins for
// the home and onboarding screens, the content pack served on loopback, and whole starts.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "startup/sequence/GameInitializer.hpp"
#include "startup/sequence/GameNavigation.hpp"
#include "startup/sequence/SplashScreenController.hpp"
#include "tests/menus/FakeProviders.hpp"
#include "tests/support/BrowserStandIn.hpp"
#include "tests/support/HostTest.hpp"
#include "tests/support/TestWebServer.hpp"

namespace startup_test {

class StartupFixture : public testing_support::HostTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the splash screen as the game does; the sequence starts with the next frame.
  void Launch();
  // Launch, then frames until the start-up ended (entered, failed or stopped for an update).
  bool StartGame();
  // Frames until `done` holds; false when `limit` of wall time passed first.
  bool RunUntil(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(20));
  bool RunUntilEnded();
  // A fresh process on the same data folder, server and content base.
  void RestartGame();
  void SetNetwork(bool reachable);

  SplashScreenController* splash();
  GameInitializer* initializer();
  bool ended();

  static std::filesystem::path PackFolder();
  static std::string PackFile(const std::string& relative);

  std::unique_ptr<testing_support::TestWebServer> server;
  std::unique_ptr<testing_support::BrowserStandIn> browser;  // the update page's opener
  // The local time the splash counts openings with (ticks of 100 ns since 0001-01-01).
  std::int64_t now = 0;
  int gameOpenedEvents = 0;
  // The other parts start-up calls, as a test sets them; the navigation is the game's own.
  FakeProviders providers;
  GameNavigation navigation;

 private:
  void Prepare();
  bool online_ = true;
};

}  // namespace startup_test
