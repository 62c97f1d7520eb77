// The persistent main menu over every screen: the top bar (lives, recharge countdown,
// diamonds, crowns, inbox, avatar) and the bottom tabs, driven by the message bus.
#pragma once

#include <array>
#include <string>

#include "host/core/Tween.hpp"
#include "host/scene/SceneController.hpp"
#include "host/ui/Event.hpp"
#include "menus/MainMenuState.hpp"
#include "menus/Scenes.hpp"
#include "util/MessageBus.hpp"

namespace host {
class GameObject;
class Label;
class Toggle;
}  // namespace host

class LevelInMainMenu;
class SceneNavigationButton;

class MainMenuController : public host::SceneController, public IMainMenu {
 public:
  static constexpr const char* triggerShowAll = "showall";
  static constexpr const char* triggerHideAll = "hideall";
  static constexpr const char* triggerShowTopBar = "showtopbar";

  host::Label* lbLife = nullptr;
  host::Label* lbLifeCountdown = nullptr;
  host::GameObject* goLifeCountdown = nullptr;
  host::Label* lbDiamond = nullptr;
  host::Label* lbCrown = nullptr;
  host::Toggle* btnHome = nullptr;
  host::Toggle* btnSongList = nullptr;
  host::Toggle* btnchallenge = nullptr;
  host::Toggle* btnSetting = nullptr;
  std::array<SceneNavigationButton*, 4> tabButtons{};
  host::GameObject* diamondAnm = nullptr;
  host::GameObject* lifeAnm = nullptr;
  host::GameObject* topBar = nullptr;
  host::GameObject* bottomBar = nullptr;
  // The level and its experience bar (the results screens' widget) under the upper row.
  host::GameObject* levelSlot = nullptr;
  LevelInMainMenu* level = nullptr;
  MainMenuState currentState = MainMenuState::None;
  std::array<std::string, 60> int2string;
  // The last trigger fired and the last clips played (what the animations would show).
  std::string lastTrigger;
  std::string lastLifeClip;
  std::string lastDiamondClip;

  // "mm:ss" for a countdown in seconds; from an hour on the minutes go past 59.
  std::string CountdownText(std::int32_t seconds) const;

  void SetMenuState(MainMenuState next) override;
  // The bars' triggers by name ("hideall", "showall", "showtopbar"); false for another name.
  bool AnimationTrigger(const std::string& trigger) override;
  void SetSonglist(bool isSongList) override;
  void OnLifeGenerateTimeCountdown(const Message& message);
  void OnUserLifeChanged(const Message& message);
  void OnDiamondChanged(const Message& message);
  void OnUserPlayRecordChanged(const Message& message);
  void PlayAnmMinusLifeWhenPlaySong(const Message& message);
  void OnUserDataChanged(const Message& message);

  void OnSet(const std::any& data) override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

  static host::SceneController* Build(host::GameObject& root);

 private:
  void Listen(bool on);
  void ShowTabs(Scenes current, bool isSongList);
  host::Event<const std::string&>::Id focus_ = 0;
  bool focusListening_ = false;
  void Pulse(host::GameObject* target);
  host::Routine CrownsNextFrame();
  host::TweenHandle countUp_;
  bool firstShown_ = false;
  bool listening_ = false;
  MessageHandler countdown_ = [this](const Message& m) { OnLifeGenerateTimeCountdown(m); };
  MessageHandler life_ = [this](const Message& m) { OnUserLifeChanged(m); };
  MessageHandler diamond_ = [this](const Message& m) { OnDiamondChanged(m); };
  MessageHandler record_ = [this](const Message& m) { OnUserPlayRecordChanged(m); };
  MessageHandler playSong_ = [this](const Message& m) { PlayAnmMinusLifeWhenPlaySong(m); };
  MessageHandler userData_ = [this](const Message& m) { OnUserDataChanged(m); };
};
