// Lives: the recharge state machine and the checks of the game clock.
#include "progression/LivesManager.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>

#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "player/ClockMark.hpp"
#include "player/DateTimeTicks.hpp"
#include "player/PlayerDataService.hpp"
#include "player/SyncLocalData.hpp"
#include "startup/ConfigManager.hpp"

namespace {

double BootSeconds() {
  timespec t{};
  if (clock_gettime(CLOCK_BOOTTIME, &t) != 0) return 0.0;
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

LivesManager::LivesManager()
    : lifeChanged_([this](const Message& m) { OnUserLifeChanged(m); }),
      clock_([] { return DateTimeTicks::LocalNow(); }),
      realClock_(BootSeconds) {}

void LivesManager::SetClock(GameClock clock) {
  if (clock) clock_ = std::move(clock);
}

void LivesManager::SetRealClock(RealClock clock) {
  if (clock) realClock_ = std::move(clock);
  lastCheckClock_ = 0;
}

std::int32_t LivesManager::SecondsPerLife() {
  const std::int32_t value = ConfigManager::Instance().GameConfigs().secondsPerLife;
  return value < 1 ? kDefaultSecondsPerLife : value;
}

void LivesManager::Initial() {
  GameConfigModel& configs = ConfigManager::Instance().GameConfigs();
  if (configs.secondsPerLife < 1) configs.secondsPerLife = kDefaultSecondsPerLife;
  isInit = true;
  OnUserLifeChanged(Message(MessageBusType::LifeChanged));
  if (!subscribed_) {
    MessageBus::Instance()->Subscribe(MessageBusType::LifeChanged, lifeChanged_);
    subscribed_ = true;
  }
}

std::int32_t LivesManager::CurrentLife() {
  return PlayerDataService::Instance().GetLife();
}

bool LivesManager::CanPlaySong() {
  return CurrentLife() > 0;
}

void LivesManager::SuggestRechargeLives() {
  // A service never opens screens itself: the lives pop-up listens for this.
  MessageBus::AnnouceHighPriorityMessage(Message(MessageBusType::ShowLivesPopup));
}

bool LivesManager::ReduceLife() {
  auto& service = PlayerDataService::Instance();
  service.AddLife(-1);
  service.Save();
  return true;
}

bool LivesManager::AddLife() {
  PlayerDataService::Instance().AddLife(1);
  return true;
}

bool LivesManager::IncreaseLife(std::int32_t value, bool /*limitbreak*/) {
  PlayerDataService::Instance().AddLife(value);
  return true;
}

void LivesManager::OnUserLifeChanged(const Message& /*message*/) {
  auto& service = PlayerDataService::Instance();
  PlayerDataModel* record = service.GetPlayerData();
  if (record == nullptr) return;
  if (record->life < kMaxLife) {
    SyncLocalData& sync = record->SyncLocalData();
    // A start past the believable window is damaged data, not a clock set back: it would hold
    // the recharge for decades.
    if (sync.last_update_turn >= SyncLocalData::kLatestGameTime) {
      host::Log::Warning(
          "LivesManager: the stored recharge start lies after 2055; restarting it now");
      sync.last_update_turn = 0;
    }
    if (sync.last_update_turn < SyncLocalData::kEarliestGameTime) {
      // From the mark when the clock is behind it: setting it back must not start periods early.
      sync.SetCurrentTurnTime(std::max(clock_(), ClockMark::Get()));
      record->NeedSaveOnly();
      service.ForceSave();
    }
    isActiveCountDown = true;
    return;
  }
  record->ResetUpdateTurn();
  service.Save();
  isActiveCountDown = false;
  PostCountDown(0);
}

void LivesManager::Update() {
  if (!isInit || !isActiveCountDown) return;
  const double now = host::Time::realtimeSinceStartup();
  if (now - lastUpdateTime <= kCheckInterval) return;
  lastUpdateTime = now;
  CheckRecharge();
}

void LivesManager::CheckRecharge() {
  auto& service = PlayerDataService::Instance();
  PlayerDataModel* record = service.GetPlayerData();
  if (record == nullptr) return;
  // Lives raised to the cap or above since the last notice (an exchange, a reward): the
  // recharge has nothing to add, and capping here would take lives away.
  if (record->life >= kMaxLife) return;
  SyncLocalData& sync = record->SyncLocalData();
  const std::int64_t clockNow = clock_();
  const double realNow = realClock_();
  if (lastCheckClock_ > 0) {
    // While the game runs the clock may go ahead only as far as real time did: the part of a
    // jump beyond it moves the period start along, so it recharges nothing.
    const std::int64_t clockGone = clockNow - lastCheckClock_;
    const auto realGone =
        static_cast<std::int64_t>((std::max(0.0, realNow - lastCheckReal_) + kJumpSlackSeconds) *
                                  DateTimeTicks::kTicksPerSecond);
    if (clockGone > realGone && sync.last_update_turn > 0) {
      sync.SetCurrentTurnTime(sync.last_update_turn + (clockGone - realGone));
      record->NeedSaveOnly();
      host::Log::Warning("LivesManager: the clock jumped " +
                         std::to_string(DateTimeTicks::Seconds(clockGone - realGone)) +
                         " s ahead of real time; that time recharges nothing");
    }
  }
  lastCheckClock_ = clockNow;
  lastCheckReal_ = realNow;
  if (ClockMark::IsBehind(clockNow)) {
    // Set back behind the latest clock the game used: nothing recharges, nothing refills.
    return;
  }
  ClockMark::Raise(clockNow);
  const std::int64_t now = DateTimeTicks::Seconds(clockNow);
  const std::int64_t start = DateTimeTicks::Seconds(sync.last_update_turn);
  const std::int64_t elapsed = now - start;
  if (elapsed < 0) {
    // Behind the period start: no recharge until the clock passes it again.
    return;
  }
  const std::int64_t perLife = SecondsPerLife();
  const std::int64_t gained = elapsed / perLife;
  if (gained < 1) {
    PostCountDown(static_cast<std::int32_t>(perLife - elapsed));
    return;
  }
  sync.SetCurrentTurnTime(sync.last_update_turn +
                          gained * perLife * DateTimeTicks::kTicksPerSecond);
  record->NeedSaveOnly();
  // Days away give at most the cap; the service caps again.
  service.AddLifeWithMaxLimit(static_cast<std::int32_t>(std::min<std::int64_t>(gained, kMaxLife)));
  service.ForceSave();
}

void LivesManager::PostCountDown(std::int32_t seconds) {
  timeCountDownMessage.data = seconds;
  MessageBus::Annouce(timeCountDownMessage);
}

std::int32_t LivesManager::SecondsToNextLife() const {
  const auto* seconds = std::any_cast<std::int32_t>(&timeCountDownMessage.data);
  return seconds != nullptr ? *seconds : 0;
}

std::string LivesManager::CountDownText(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return text;
}

void LivesManager::OnDestroy() {
  if (subscribed_ && MessageBus::HasInstance()) {
    MessageBus::Instance()->Unsubscribe(MessageBusType::LifeChanged, lifeChanged_);
  }
  subscribed_ = false;
}
