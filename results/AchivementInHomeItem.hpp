// The home screen's quest widget: the current quest, a badge with the number of quests ready to
// claim, and a tap that opens the quest list. The home screen places it (Build) in its layout.
#pragma once

#include "host/core/Component.hpp"
#include "util/MessageBus.hpp"

namespace host {
class Button;
class GameObject;
class Label;
class Widget;
}  // namespace host

class AchivementItem;
class HeadphoneWatch;

class AchivementInHomeItem : public host::Component {
 public:
  AchivementItem* item = nullptr;
  host::Widget* badge = nullptr;
  host::Label* badgeLabel = nullptr;
  host::Button* openButton = nullptr;
  HeadphoneWatch* watch = nullptr;
  int finishedCount = 0;

  // Builds the widget under `parent` at (x, y) in the parent's units.
  static AchivementInHomeItem* Build(host::GameObject* parent, float x, float y);

  void OnEnable() override;
  void OnDisable() override;
  void Refresh();
  void OpenQuestList();

 private:
  void Listen(bool on);
  MessageHandler claimed_ = [this](const Message&) { Refresh(); };
  bool listening_ = false;
};
