// The game screen opened through the scene manager on the content pack's first song, with the
// real level loader, board and song player, small stand-ins for the result screen and the song
// list, and a game clock for the lives that the test moves by hand.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/MainGameSceneController.hpp"
#include "gameplay/BoardSyncMeter.hpp"
#include "gameplay/BoardTestPlayer.hpp"
#include "player/DateTimeTicks.hpp"
#include "player/PlayerDataModel.hpp"
#include "startup/ConfigSongDataItem.hpp"
#include "tests/menus/FakeProviders.hpp"
#include "tests/support/HostTest.hpp"

namespace game_test {

// What the stand-in screens were opened with.
struct Opened {
  int resultUI = 0;
  int songList = 0;
  std::any resultData;
};

// The openings since the test began.
Opened& OpenedScreens();

class GameSceneTest : public testing_support::HostTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // What start-up leaves by the time a song can start.
  void Prepare();
  // A game restart on the same data folder, the clock kept where the test put it.
  void RestartGame();

  static std::filesystem::path PackFolder();
  // Makes the pack's song the current song, changed by `edit` when given.
  void ChooseSong(const std::string& storeId,
                  const std::function<void(ConfigSongDataItem&)>& edit = {});
  // Opens "MainGame" as a song list does and returns its controller once it is shown.
  MainGameSceneController* OpenGame();
  // Frames until `done` or `seconds` of game time; loading frames also give the loader's
  // threads a moment of wall time.
  bool RunUntil(const std::function<bool()>& done, double seconds);
  // Opens the game and waits until the run has started.
  MainGameSceneController* StartRun();
  // A test player on the board; `missAt` leaves that press undone (0: none).
  BoardTestPlayer* AddPlayer(int missAt = 0);
  // Plays until the run is lost and the game screen has reacted.
  bool PlayToGameOver(int missAt);

  PlayerDataModel& record();
  std::string Top() const;
  // Time passing: the clock and real time go on together (a clock set back moves only the clock).
  void Advance(std::int64_t seconds) {
    now += seconds * DateTimeTicks::kTicksPerSecond;
    if (seconds > 0) realSeconds += static_cast<double>(seconds);
  }
  // One recharge check of the lives and the frames that deliver what it posted.
  void CheckLives();

  std::int64_t now = DateTimeTicks::FromCivil(2026, 12, 24, 10, 0, 0);
  double realSeconds = 1000.0;  // the machine's real clock (boot time)
  std::shared_ptr<ConfigSongDataItem> song;
  MainGameSceneController* scene = nullptr;
  // What the game screen asks of other parts, as a test sets it (empty: as if absent).
  std::unique_ptr<FakeProviders> providers;
  host::GameObject* playerObj = nullptr;
  BoardTestPlayer* player = nullptr;
  int gameOvers = 0;  // runs lost since the board was built
  Opened& opened = OpenedScreens();

 private:
  bool countingGameOvers_ = false;
};

}  // namespace game_test
