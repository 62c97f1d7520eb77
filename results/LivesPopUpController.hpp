// The lives pop-up: the lives left, the time to the next one, diamonds-for-lives offers and the
// free-lives video.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <string>

#include "host/scene/SceneController.hpp"
#include "host/ui/Event.hpp"
#include "util/MessageBus.hpp"

namespace host {
class Button;
class GameObject;
class Label;
class ProgressBar;
}  // namespace host

class LivesExchangeItem;

class LivesPopUpController : public host::SceneController {
 public:
  // The offers used when the game settings list none.
  static constexpr std::array<std::int32_t, 2> kDefaultValues{5, 20};
  static constexpr std::array<std::int32_t, 2> kDefaultPrices{25, 85};
  // What the video button says while the game has no reward videos to show.
  // The reward kind the video button asks the ad helper for.
  static constexpr int kRewardLives = 0;
  static constexpr const char* kNoVideoMessage = "No video is available right now.";

  // The life bar fills to the recharge cap; an exchange plays "life1" or "life2" (the offer's
  // place in the settings' list): the lives bought rise from the offer to the bar as it fills.
  static constexpr float kLifeBarSeconds = 0.8f;
  host::ProgressBar* lifeBar = nullptr;
  host::Label* gainedLabel = nullptr;
  std::string lastLifeAnimation;  // the trigger played last, empty before any

  host::Label* livesLabel = nullptr;
  host::Label* countDownLabel = nullptr;
  host::Label* freeLifeLabel = nullptr;
  host::Button* videoButton = nullptr;
  host::Button* closeButton = nullptr;
  std::array<LivesExchangeItem*, 2> items{};

  void OnSet(const std::any& data) override;
  void OnShown() override;
  void OnHidden() override;
  void OnDestroy() override;
  // Lives for diamonds, when the balance covers the price.
  void OnLifeItemClicked(LivesExchangeItem* item);
  void GetFreeLife();
  void OnLivesChanged(const Message& message);
  void CloseThisPopUp();

  // Builds the pop-up's widgets under the scene root.
  static host::SceneController* Build(host::GameObject& root);
  // Registers "LivesPopup" with the scene stack and opens it when the lives service asks.
  static void Register();

 private:
  void SetUpOffers();
  void ShowCountDown(std::int32_t seconds);
  void Listen(bool on);
  // The bar's share of the cap for `lives`.
  static float BarValue(std::int32_t lives);
  void PlayLifeAnimation(std::size_t offer, std::int32_t before, std::int32_t after);

  std::array<host::Event<LivesExchangeItem*>::Id, 2> itemListeners_{};
  MessageHandler livesChanged_ = [this](const Message& m) { OnLivesChanged(m); };
  MessageHandler countDown_ = [this](const Message& m) {
    if (const auto* s = std::any_cast<std::int32_t>(&m.data)) ShowCountDown(*s);
  };
  bool listening_ = false;
};
