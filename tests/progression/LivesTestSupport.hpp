// Shared fixture of the lives tests: a player record, the bus, the scene stack with the lives
// pop-up and the message box, and a game clock the test moves by hand.
#pragma once

#include <cstdint>
#include <vector>

#include "host/input/Input.hpp"
#include "host/physics/Screen.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/UISystem.hpp"
#include "menus/NavigationScenes.hpp"
#include "menus/SceneManager.hpp"
#include "player/DateTimeTicks.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/LivesManager.hpp"
#include "results/LivesPopUpController.hpp"
#include "startup/ConfigManager.hpp"
#include "tests/player/PlayerTestSupport.hpp"
#include "tests/support/HostTest.hpp"
#include "util/MessageBus.hpp"

namespace lives_test {

class LivesTest : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    Prepare();
  }
  void TearDown() override {
    host::Screen::Reset();
    HostTest::TearDown();
  }
  // What start-up has done by its last step, then the lives manager on the test's clock.
  void Prepare() {
    host::Screen::SetSize(540, 960);
    host::Input::Install(engine());
    host::UISystem::Install(engine());
    host::SceneStack::Install(engine());
    player_test::LoadCatalogue({{11, 0}});
    MessageBus::Instance()->Subscribe(MessageBusType::TimeLifeCountDown, countDownRecorder);
    RegisterNavigationScenes();
    LivesPopUpController::Register();  // as the game registers it, listening for the lives service
    SceneManager::Instance()->Initialize();
    PlayerDataService::Instance().Init();
    lives = LivesManager::Instance();
    lives->SetClock([this] { return now; });
    lives->SetRealClock([this] { return realSeconds; });
  }
  // A game restart on the same data folder, the clock kept where the test put it.
  void RestartGame() {
    Restart();
    countDowns.clear();
    Prepare();
  }
  PlayerDataModel& record() { return *PlayerDataService::Instance().GetPlayerData(); }
  std::int64_t& periodStart() { return record().SyncLocalData().last_update_turn; }
  // Time passing: the clock and real time go on together (a clock set back moves only the clock).
  void Advance(std::int64_t seconds) {
    now += seconds * DateTimeTicks::kTicksPerSecond;
    if (seconds > 0) realSeconds += static_cast<double>(seconds);
  }
  // The clock moved by hand: real time stands still.
  void MoveClock(std::int64_t seconds) { now += seconds * DateTimeTicks::kTicksPerSecond; }
  // One recharge check, and the frame after it that delivers what it posted.
  void Check() {
    clock().AdvanceReal(LivesManager::kCheckInterval + 0.1);
    Frames(2);
  }
  std::int32_t LastCountDown() const { return countDowns.empty() ? -1 : countDowns.back(); }

  std::int64_t now = DateTimeTicks::FromCivil(2026, 12, 24, 10, 0, 0);
  double realSeconds = 1000.0;  // the machine's real clock (boot time)
  LivesManager* lives = nullptr;
  std::vector<std::int32_t> countDowns;
  MessageHandler countDownRecorder = [this](const Message& m) {
    if (const auto* s = std::any_cast<std::int32_t>(&m.data)) countDowns.push_back(*s);
  };
};

}  // namespace lives_test
