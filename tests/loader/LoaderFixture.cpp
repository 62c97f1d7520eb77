// The real-clock engine and the served content pack of the loader tests.
#include "tests/loader/LoaderFixture.hpp"

#include <thread>

#include "host/core/AtomicFile.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Singleton.hpp"
#include "host/net/UrlPolicy.hpp"

namespace loader_test {

namespace {
// Builds the surroundings of a loader test: an engine on the real clock, a web server over the
// pack folder, and a content base that points at that server. SetUp puts these up in that order on
// top of HostTest, and TearDown resets the process state before it stops the server. In between,
// RunUntil drives the frames, and RunFor is built on it.
host::EngineOptions RealClock() {
  host::EngineOptions options;
  options.clockMode = host::Clock::Mode::Real;
  options.targetFrameRate = 0;
  return options;
}
}  // namespace

std::filesystem::path LoaderFixture::PackFolder() {
  return std::filesystem::path(TILES_SOURCE_DIR) / "content" / "pack";
}

std::string LoaderFixture::PackFile(const std::string& relative) {
  return host::ReadWholeFile(PackFolder() / relative).value_or("");
}

void LoaderFixture::SetUp() {
  HostTest::SetUp();
  host::Engine::Create(RealClock());
  server = std::make_unique<testing_support::TestWebServer>(PackFolder());
  host::net::UrlPolicy::SetContentBase(server->BaseUrl());
  SetNetwork(true);
}

void LoaderFixture::TearDown() {
  host::ResetProcessState();  // the client lets go of its connections before the server stops
  server.reset();
  host::net::UrlPolicy::SetContentBase("");
  HostTest::TearDown();
}

bool LoaderFixture::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    // The deadline is checked only after done() has failed, so a condition that holds just past
    // the limit still counts as met.
    if (std::chrono::steady_clock::now() > end) return false;
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void LoaderFixture::RunFor(std::chrono::milliseconds duration) {
  RunUntil([] { return false; }, duration);
}

void LoaderFixture::RestartGame() {
  host::ResetProcessState();
  host::Engine::Create(RealClock());
}

void LoaderFixture::SetNetwork(bool reachable) {
  // Starts from the current overrides, so reachability changes and the other values stay as they
  // were.
  host::PlatformOverrides overrides = host::Platform::Overrides();
  overrides.reachability = reachable ? host::NetworkReachability::ReachableViaLocalAreaNetwork
                                     : host::NetworkReachability::NotReachable;
  host::Platform::SetOverrides(overrides);
}

}  // namespace loader_test
