// The scene-stack manager: one screen at a time (replaced by name with a data object), pop-ups
// stacked over it, a persistent menu scene between them, a counted loading overlay on top, the
// back key, and an event naming the scene that gained focus.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Singleton.hpp"
#include "host/scene/SceneController.hpp"
#include "host/ui/Event.hpp"

namespace host {

class Engine;
class GameObject;
class LoadingOverlay;

class SceneStack : public Singleton<SceneStack> {
 public:
  // Builds a scene's widgets under `root` (a full-window widget) and returns its controller;
  // nullptr adds a plain controller.
  using Builder = std::function<SceneController*(GameObject& root)>;

  SceneStack();
  ~SceneStack();

  // Back key handling in the engine's input pass.
  static void Install(Engine& engine);

  void Register(std::string name, SceneKind kind, Builder builder);
  bool IsRegistered(std::string_view name) const;
  // Every registered scene's name, in name order.
  std::vector<std::string> Names() const;
  // The kind a scene was registered with; empty when the name is unknown.
  std::optional<SceneKind> KindOf(std::string_view name) const;

  // Closes every pop-up, hides the current screen and shows `name` with `data`. False (logged)
  // when the name is unknown or not a screen.
  bool ReplaceScreen(std::string_view name, std::any data = {});
  // Shows the pop-up `name` over everything else with `data`. A pop-up already open moves to the
  // top and gets the new data.
  bool PushPopup(std::string_view name, std::any data = {});
  // Closes the top pop-up (a screen is never closed, only replaced). With `immediate` false it
  // fades out first; `done` runs once it is gone.
  void Close(bool immediate = false, std::function<void()> done = {});
  // Loads the persistent menu scene `name` with `data` (kept across screen changes).
  bool LoadMenu(std::string_view name, std::any data = {});

  // The loading overlay counts its showings: each Show adds one, each Hide takes one, and it
  // goes away at zero. It blocks touches at once and dims to `alpha` after `delay` seconds;
  // `timeout` > 0 hides it (count back to zero) after that many seconds and calls `onTimeout`.
  void ShowLoading(float alpha = 0.5f, float timeout = 0.0f, std::function<void()> onTimeout = {},
                   float delay = 0.0f);
  void HideLoading();
  int loadingCount() const;
  bool loadingVisible() const;

  // Fired with the name of the scene that is now on top (a screen shown, a pop-up opened, or
  // the scene revealed when a pop-up closed).
  Event<const std::string&> onSceneFocused;

  const std::string& currentScreen() const { return currentScreen_; }
  // The name of the scene on top (top pop-up, else the screen); empty when nothing is shown.
  std::string topScene() const;
  int popupCount() const { return static_cast<int>(popups_.size()); }
  SceneController* Top() const;
  // A shown or cached scene's controller by name.
  SceneController* Find(std::string_view name) const;
  bool IsOpen(std::string_view name) const;
  SceneController* menu() const { return menu_; }

  // The interface root every scene hangs under (made on first need, kept across scene unloads).
  GameObject* uiRoot();
  // Asked first when the back key goes down: a layer outside the stack that covers it (a
  // full-screen ad) answers true when it took the key, so the scene under it never gets it.
  std::function<bool()> backKeyFirst;

  // Seconds of the fade when pop-ups open and close.
  float fadeSeconds = 0.15f;

  // Canvas orders: screen, menu, pop-ups from kPopupOrder upwards, overlay on top.
  static constexpr int kScreenOrder = 0;
  static constexpr int kMenuOrder = 100;
  static constexpr int kPopupOrder = 200;
  static constexpr int kOverlayOrder = 10000;

 private:
  struct Entry {
    std::string name;
    SceneKind kind;
    Builder builder;
    SceneController* controller = nullptr;  // built once, then kept
    GameObject* root = nullptr;
  };
  Entry* Lookup(std::string_view name);
  const Entry* Lookup(std::string_view name) const;
  SceneController* Build(Entry& entry);
  void Show(Entry& entry, const std::any& data, int order, bool fade);
  void Hide(Entry& entry, bool fade, std::function<void()> done);
  void Forget(GameObject* object);
  void Focus(SceneController* controller, bool again);
  void HandleBackKey();
  LoadingOverlay* overlay();
  // Pop-ups shown or fading out cover the screen for the board's input.
  void UpdateCover();

  std::map<std::string, std::unique_ptr<Entry>, std::less<>> scenes_;
  std::vector<Entry*> popups_;
  Entry* screen_ = nullptr;
  SceneController* menu_ = nullptr;
  std::string currentScreen_;
  GameObject* uiRoot_ = nullptr;
  LoadingOverlay* overlay_ = nullptr;
  bool listening_ = false;
  std::vector<Entry*> fading_;  // pop-ups fading out
};

}  // namespace host
