// One quest in the quest list: number, text, rewards, progress and its state (running,
// claimable, claimed, locked), with the claim button of a finished quest.
#pragma once

#include <cstdint>
#include <string>

#include "host/core/Component.hpp"
#include "progression/Types.hpp"

namespace host {
class Button;
class GameObject;
class Label;
class ProgressBar;
class UISprite;
class Widget;
}  // namespace host

class QuestElementModel;

class AchivementItem : public host::Component {
 public:
  std::int32_t questId = 0;
  DailyQuestStatus status = DailyQuestStatus::Lock;

  host::Label* numberLabel = nullptr;
  host::Label* titleLabel = nullptr;
  host::Label* expLabel = nullptr;
  host::Label* rubyLabel = nullptr;
  host::Label* progressLabel = nullptr;
  host::ProgressBar* progressBar = nullptr;
  host::Button* claimButton = nullptr;
  host::Label* stateLabel = nullptr;  // "Claimed", "Locked" or the running state
  host::Widget* rewards = nullptr;
  host::UISprite* face = nullptr;

  static AchivementItem* Build(host::GameObject* parent, float y);
  // Fills the item from the quest and its table row; an item without a row stays empty.
  void ResetUI(const QuestElementModel& quest, int index);
  // The claim button: claims and pays through the quest service, then opens the level-up pop-up
  // for the levels reached.
  void ClaimQuest();

  // The progress text for a quest ("3/5", "1/1" ...), and the bar's fill.
  static std::string ProgressText(const QuestElementModel& quest, std::int32_t target,
                                  bool showAsOne);
  static float ProgressFill(const QuestElementModel& quest, std::int32_t target, bool showAsOne);
};
