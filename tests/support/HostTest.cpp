// Shared fixture behaviour: every test starts from a fresh process state.
#include "tests/support/HostTest.hpp"

#include <atomic>
#include <random>

#include "host/core/Platform.hpp"
#include "host/core/Singleton.hpp"

namespace testing_support {

// Gives each test its own temporary data folder and a new engine that sees the network as not
// reachable. SetUp installs the overrides before it creates the engine, and TearDown resets the
// process state before it clears them and deletes the folder.
std::filesystem::path MakeTempFolder(const std::string& prefix) {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  const auto path = std::filesystem::temp_directory_path() /
                    (prefix + "-" + std::to_string(rd()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path);
  return path;
}

void HostTest::SetUp() {
  host::ResetProcessState();
  dataDir = MakeTempFolder();
  host::PlatformOverrides overrides;
  overrides.dataDir = dataDir;
  overrides.reachability = host::NetworkReachability::NotReachable;
  host::Platform::SetOverrides(overrides);
  host::Engine::Create(host::EngineOptions{});
}

void HostTest::TearDown() {
  host::ResetProcessState();
  host::Platform::ClearOverrides();
  std::error_code ec;
  // The error_code overload keeps a failed delete from throwing out of the teardown.
  std::filesystem::remove_all(dataDir, ec);
}

void HostTest::Frames(int n) {
  for (int i = 0; i < n; ++i) host::Engine::Get().Frame();
}

void HostTest::Restart() {
  // Neither dataDir nor the overrides are touched here.
  host::ResetProcessState();
  host::Engine::Create(host::EngineOptions{});
}

}  // namespace testing_support
