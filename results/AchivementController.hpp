// The quest list ("DailyAchivement"): the day's quests in order with their progress and claim
// buttons; reports headphones, or watches for them while shown.
#pragma once

#include <any>
#include <vector>

#include "host/scene/SceneController.hpp"
#include "util/MessageBus.hpp"

namespace host {
class Button;
class GameObject;
class Label;
}  // namespace host

class AchivementItem;
class HeadphoneWatch;

class AchivementController : public host::SceneController {
 public:
  static constexpr float kItemGap = 106.0f;

  host::GameObject* listRoot = nullptr;
  std::vector<AchivementItem*> items;  // the views in use first, then recycled ones
  int shownItems = 0;
  host::Button* closeButton = nullptr;
  HeadphoneWatch* watch = nullptr;

  void OnShown() override;
  void OnHidden() override;
  void OnDestroy() override;
  // Fetches the day's set and fills one item per quest.
  void Refresh();
  void Close();

  static host::SceneController* Build(host::GameObject& root);
  static void Register();

 private:
  void Listen(bool on);
  MessageHandler claimed_ = [this](const Message&) { Refresh(); };
  bool listening_ = false;
};
