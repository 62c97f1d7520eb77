// The lives of the player: one taken per run, one recharged every few minutes of the game clock
// below the cap, also for the time the game was closed. A clock set behind the record's clock
// mark recharges nothing; while the game runs, a clock that jumps ahead counts only as far as
// real time went.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/core/Singleton.hpp"
#include "util/Message.hpp"
#include "util/MessageBus.hpp"

class LivesManager : public host::SingletonMono<LivesManager> {
 public:
  // The game clock: local time now, in ticks of 100 ns since 0001-01-01.
  using GameClock = std::function<std::int64_t()>;

  // Recharge never goes above this; lives from other sources may.
  static constexpr std::int32_t kMaxLife = 30;
  // Used when the game settings give no usable seconds per life.
  static constexpr std::int32_t kDefaultSecondsPerLife = 300;
  // Real seconds between two recharge checks.
  static constexpr double kCheckInterval = 0.5;

  LivesManager();

  // Posted after each check: seconds to the next life, 0 when no recharge runs.
  Message timeCountDownMessage{MessageBusType::TimeLifeCountDown, std::int32_t{0}};
  bool isInit = false;
  bool isActiveCountDown = false;
  double lastUpdateTime = 0.0;  // real time of the last recharge check

  // Start-up's last step: fixes the seconds per life and starts following the lives.
  void Initial();
  std::int32_t CurrentLife();
  static std::int32_t MaxLife() { return kMaxLife; }
  bool CanPlaySong();
  // Opens the lives pop-up (the song-start points call it when no life is left).
  void SuggestRechargeLives();
  // One life for a new run; the change is saved at once so a crash does not give it back.
  bool ReduceLife();
  bool AddLife();
  // `limitbreak` is kept for callers that pass it; lives are never capped here.
  bool IncreaseLife(std::int32_t value, bool limitbreak);
  // The recharge state after every change of lives.
  void OnUserLifeChanged(const Message& message);

  // The seconds last posted in the countdown message.
  std::int32_t SecondsToNextLife() const;
  // "mm:ss" of a countdown in seconds (minutes grow past two digits; below 0 reads 00:00).
  static std::string CountDownText(std::int64_t seconds);

  // Tests and the game-server client replace the game clock here.
  void SetClock(GameClock clock);
  // Real seconds that keep counting while the machine sleeps (the boot clock); tests put theirs.
  using RealClock = std::function<double()>;
  void SetRealClock(RealClock clock);
  // Slack over the real time between two checks before a clock jump counts as one.
  static constexpr std::int64_t kJumpSlackSeconds = 5;
  std::int64_t NowTicks() const { return clock_(); }

  void Update() override;
  void OnDestroy() override;

 private:
  void CheckRecharge();
  void PostCountDown(std::int32_t seconds);
  static std::int32_t SecondsPerLife();

  MessageHandler lifeChanged_;
  bool subscribed_ = false;
  GameClock clock_;
  RealClock realClock_;
  // The clock and the real time at the last check of this run of the game; 0 before the first.
  std::int64_t lastCheckClock_ = 0;
  double lastCheckReal_ = 0.0;
};
