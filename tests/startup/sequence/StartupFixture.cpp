// The start-up fixture: the process the game sets up before its first scene, and stand-in
// screens named as the real ones.
#include "tests/startup/sequence/StartupFixture.hpp"

#include <thread>

#include "host/core/AtomicFile.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Platform.hpp"
#include "host/core/Singleton.hpp"
#include "host/input/Input.hpp"
#include "host/net/UrlPolicy.hpp"
#include "host/physics/Screen.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/UISystem.hpp"
#include "menus/NavigationScenes.hpp"
#include "menus/SceneManager.hpp"
#include "menus/Scenes.hpp"
#include "player/DateTimeTicks.hpp"
#include "startup/sequence/ChordiaSceneManager.hpp"
#include "startup/sequence/GameSettingInitial.hpp"

namespace startup_test {

namespace {

host::EngineOptions RealClock() {
  host::EngineOptions options;
  options.clockMode = host::Clock::Mode::Real;
  options.targetFrameRate = 0;
  return options;
}

// Stand-in for a screen another part of the game builds: only its name matters here.
class StandInScreen : public host::SceneController {};

}  // namespace

std::filesystem::path StartupFixture::PackFolder() {
  return std::filesystem::path(TILES_SOURCE_DIR) / "content" / "pack";
}

std::string StartupFixture::PackFile(const std::string& relative) {
  return host::ReadWholeFile(PackFolder() / relative).value_or("");
}

// Tests call TearDown and SetUp again between cases, so values an earlier case may have left, such
// as online_ at false, are set afresh. The server must exist before Prepare, which reads its
// BaseUrl.
void StartupFixture::SetUp() {
  HostTest::SetUp();
  now = DateTimeTicks::LocalNow();
  gameOpenedEvents = 0;
  server = std::make_unique<testing_support::TestWebServer>(PackFolder());
  host::PlatformOverrides overrides = host::Platform::Overrides();
  overrides.language = "English";
  host::Platform::SetOverrides(overrides);
  SetNetwork(true);
  Prepare();
}

void StartupFixture::TearDown() {
  host::ResetProcessState();  // the client lets go of its connections before the server stops
  server.reset();
  host::net::UrlPolicy::SetContentBase("");
  host::Screen::Reset();
  HostTest::TearDown();
}

void StartupFixture::Prepare() {
  host::Engine::Create(RealClock());
  host::Screen::SetSize(540, 960);
  host::Input::Install(engine());
  host::UISystem::Install(engine());
  host::SceneStack::Install(engine());
  RegisterNavigationScenes();
  auto& stack = host::SceneStack::Instance();
  for (Scenes scene : {Scenes::HomeUI, Scenes::OnBoarding}) {
    stack.Register(GetName(scene), host::SceneKind::Screen,
                   [](host::GameObject& root) { return root.AddComponent<StandInScreen>(); });
  }
  host::net::UrlPolicy::SetContentBase(server->BaseUrl());
  GameSettingInitial::Instance()->builtInResourceFolder = PackFolder();
  providers.logGameOpened = [this] { ++gameOpenedEvents; };
  browser = std::make_unique<testing_support::BrowserStandIn>();
}

void StartupFixture::Launch() {
  GameProviders& slots = SceneManager::Instance()->providers;
  providers.InstallAll(slots);
  // The game's own navigation goes in after InstallAll, so it is the one left in its slot.
  slots.Set(&navigation);
  world().CreateObject("ChordiaSceneManager")->AddComponent<ChordiaSceneManager>();
  // The splash exists after this frame, and its clock is set before the next one, in which the
  // sequence starts. The lambda reads now at each call, so a test can move the time on.
  Frames(1);
  ASSERT_NE(splash(), nullptr);
  splash()->clock = [this] { return now; };
}

bool StartupFixture::StartGame() {
  Launch();
  return RunUntilEnded();
}

SplashScreenController* StartupFixture::splash() {
  return dynamic_cast<SplashScreenController*>(
      host::SceneStack::Instance().Find(GetName(Scenes::SplashScreen)));
}

GameInitializer* StartupFixture::initializer() {
  return splash() == nullptr ? nullptr : splash()->initializer;
}

bool StartupFixture::ended() {
  GameInitializer* init = initializer();
  return init != nullptr && (splash()->entered || init->failed() || init->stoppedForUpdate());
}

// The condition is tested before the limit, so one that already holds returns true without a
// frame. The 1 ms sleep leaves other threads time to work between frames.
bool StartupFixture::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool StartupFixture::RunUntilEnded() {
  return RunUntil([this] { return ended(); });
}

void StartupFixture::RestartGame() {
  host::ResetProcessState();
  // Reachability is set again from online_, so a test that went offline stays offline after the
  // restart until it calls SetNetwork(true).
  SetNetwork(online_);
  Prepare();
}

// Edits a copy of the current overrides, so the language set in SetUp stays. The server itself
// keeps running.
void StartupFixture::SetNetwork(bool reachable) {
  online_ = reachable;
  host::PlatformOverrides overrides = host::Platform::Overrides();
  overrides.reachability = reachable ? host::NetworkReachability::ReachableViaLocalAreaNetwork
                                     : host::NetworkReachability::NotReachable;
  host::Platform::SetOverrides(overrides);
}

}  // namespace startup_test
