// Scene stack: scenes are built once by their builders, then shown and hidden (kept between
// openings, so a pop-up keeps its rows and state; OnSet refreshes it each time).
#include "host/scene/SceneStack.hpp"

#include <algorithm>

#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "host/input/Input.hpp"
#include "host/render/Drawable.hpp"
#include "host/scene/LoadingOverlay.hpp"
#include "host/ui/UIRoot.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UITween.hpp"

namespace host {

// Keeps named scenes and decides which are visible, in what canvas order, and which one has focus.
// Opening a scene looks up its entry, builds its objects on first use, then shows it and announces
// the focus; closing hides the objects but keeps them for the next opening. `scenes_` owns the
// entries, while the pop-up list, the fading list and the current screen are plain pointers into
// it. The world owns the objects, so a destroy listener clears the pointers to them. Each change
// to the pop-up or fading list must be followed by UpdateCover, or input keeps the old state.
SceneStack::SceneStack() = default;
SceneStack::~SceneStack() = default;

void SceneStack::Install(Engine& engine) {
  // Creates the stack up front; the hook checks for an instance each frame, so it does nothing
  // once the stack is gone.
  SceneStack::Instance();
  engine.AddPhaseHook(FramePhase::Input, [] {
    if (SceneStack::HasInstance() && Input::BackKeyPressed())
      SceneStack::Instance().HandleBackKey();
  });
}

void SceneStack::Register(std::string name, SceneKind kind, Builder builder) {
  auto entry = std::make_unique<Entry>();
  // Copied, not moved, because the name is still needed as the map key below.
  entry->name = name;
  entry->kind = kind;
  entry->builder = std::move(builder);
  scenes_[std::move(name)] = std::move(entry);
}

bool SceneStack::IsRegistered(std::string_view name) const {
  return Lookup(name) != nullptr;
}

std::vector<std::string> SceneStack::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, entry] : scenes_) names.push_back(name);
  return names;
}

std::optional<SceneKind> SceneStack::KindOf(std::string_view name) const {
  const Entry* entry = Lookup(name);
  if (entry == nullptr) return std::nullopt;
  return entry->kind;
}

SceneStack::Entry* SceneStack::Lookup(std::string_view name) {
  // The map's transparent comparison lets a string_view be searched without building a string.
  auto it = scenes_.find(name);
  return it == scenes_.end() ? nullptr : it->second.get();
}

const SceneStack::Entry* SceneStack::Lookup(std::string_view name) const {
  auto it = scenes_.find(name);
  return it == scenes_.end() ? nullptr : it->second.get();
}

GameObject* SceneStack::uiRoot() {
  if (uiRoot_ != nullptr && !uiRoot_->IsDestroying()) return uiRoot_;
  World& world = Engine::Get().world();
  // The root can be made more than once, but the listener must be added only once, hence the flag.
  if (!listening_) {
    world.AddDestroyListener([](GameObject* o) {
      if (SceneStack::HasInstance()) SceneStack::Instance().Forget(o);
    });
    listening_ = true;
  }
  uiRoot_ = world.CreateObject("UI Root");
  uiRoot_->layer = kUILayer;
  world.DontDestroyOnLoad(uiRoot_);
  uiRoot_->AddComponent<UIRoot>();
  return uiRoot_;
}

// Created on first need and left inactive. Its canvas order of 10000 puts it above the pop-ups,
// which start just over 200.
LoadingOverlay* SceneStack::overlay() {
  if (overlay_ != nullptr) return overlay_;
  GameObject* root = uiRoot();
  overlay_ = ui::Create<LoadingOverlay>(root, "Loading");
  overlay_->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
  overlay_->gameObject().AddComponent<Canvas>()->sortingOrder = kOverlayOrder;
  overlay_->gameObject().SetActive(false);
  return overlay_;
}

// Runs for every object the world destroys and drops the pointers that refer to it. The entry
// itself stays registered with its builder, so the next opening builds the scene afresh.
void SceneStack::Forget(GameObject* object) {
  if (object == uiRoot_) uiRoot_ = nullptr;
  if (overlay_ != nullptr && object == &overlay_->gameObject()) overlay_ = nullptr;
  for (auto& [name, entry] : scenes_) {
    if (entry->root != object) continue;
    entry->root = nullptr;
    // Must be compared before the entry's controller is cleared on the next line.
    if (menu_ == entry->controller) menu_ = nullptr;
    entry->controller = nullptr;
    popups_.erase(std::remove(popups_.begin(), popups_.end(), entry.get()), popups_.end());
    std::erase(fading_, entry.get());
    if (screen_ == entry.get()) screen_ = nullptr;
  }
  if (Input::HasInstance()) UpdateCover();
}

// Returns the existing controller, or builds the scene under the interface root and leaves it
// inactive until Show.
SceneController* SceneStack::Build(Entry& entry) {
  if (entry.controller != nullptr) return entry.controller;
  GameObject* parent = uiRoot();
  auto* rootWidget = ui::Create<Widget>(parent, entry.name);
  rootWidget->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
  rootWidget->ApplyAnchors();
  GameObject& root = rootWidget->gameObject();
  root.AddComponent<Canvas>();
  if (entry.kind == SceneKind::Popup) {
    // The dimmed backdrop: it also keeps touches away from what lies below.
    auto* shade = ui::Create<UISprite>(&root, "Shade");
    shade->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
    shade->SetSolid({0, 0, 0, 0.55f});
  }
  SceneController* controller = entry.builder ? entry.builder(root) : nullptr;
  if (controller == nullptr) controller = root.AddComponent<SceneController>();
  // These are filled in after the builder returns, so a builder cannot read the scene name, kind
  // or root widget from its controller.
  controller->sceneName_ = entry.name;
  controller->kind_ = entry.kind;
  controller->root_ = rootWidget;
  entry.controller = controller;
  entry.root = &root;
  root.SetActive(false);
  return controller;
}

// Makes a scene visible, building it if needed. The object is active before OnSet runs, and OnSet
// comes before OnShown, so a controller has its data by the time it is told it is visible.
void SceneStack::Show(Entry& entry, const std::any& data, int order, bool fade) {
  SceneController* controller = Build(entry);
  if (auto* canvas = entry.root->GetComponent<Canvas>()) canvas->sortingOrder = order;
  Widget* root = controller->rootWidget();
  // A fade-out may still be running from an earlier close; it has to stop before alpha is set, or
  // it would go on dimming the reopened scene.
  Tweens().KillLinked(entry.root);
  std::erase(fading_, &entry);
  root->alpha = fade ? 0.0f : 1.0f;
  root->acceptsInput = true;
  entry.root->SetActive(true);
  controller->OnSet(data);
  controller->OnShown();
  if (fade) UITween::Alpha(root, 1.0f, fadeSeconds).SetUpdate(true);
}

// Tells the controller it is hidden, then deactivates the scene at once or after a fade. `done`
// runs immediately when there is no root or no fade, otherwise when the fade completes.
void SceneStack::Hide(Entry& entry, bool fade, std::function<void()> done) {
  if (entry.root == nullptr) {
    if (done) done();
    return;
  }
  SceneController* controller = entry.controller;
  controller->OnHidden();
  GameObject* root = entry.root;
  Tweens().KillLinked(root);
  std::erase(fading_, &entry);
  // A scene on its way out takes no more taps (a double tap must not press its button twice).
  controller->rootWidget()->acceptsInput = false;
  if (!fade) {
    root->SetActive(false);
    if (done) done();
    return;
  }
  // A fading pop-up has already left `popups_`, so this list is what keeps the cover up until the
  // fade ends.
  if (entry.kind == SceneKind::Popup) fading_.push_back(&entry);
  UITween::Alpha(controller->rootWidget(), 0.0f, fadeSeconds)
      .SetUpdate(true)
      .OnComplete([this, at = &entry, name = entry.name, done = std::move(done)] {
        std::erase(fading_, at);
        UpdateCover();
        // Hidden only if nothing opened it again meanwhile.
        if (Entry* e = Lookup(name);
            e != nullptr && e->root != nullptr &&
            std::find(popups_.begin(), popups_.end(), e) == popups_.end() && screen_ != e &&
            menu_ != e->controller) {
          e->root->SetActive(false);
        }
        if (done) done();
      });
}

void SceneStack::UpdateCover() {
  Input::SetCover(this, !popups_.empty() || !fading_.empty());
}

// Announces the scene now on top. OnEnableFS is called first, and only when the scene is revealed
// again rather than opened.
void SceneStack::Focus(SceneController* controller, bool again) {
  if (controller == nullptr) return;
  if (again) controller->OnEnableFS();
  onSceneFocused.Invoke(controller->sceneName());
}

bool SceneStack::ReplaceScreen(std::string_view name, std::any data) {
  Entry* entry = Lookup(name);
  if (entry == nullptr || entry->kind != SceneKind::Screen) {
    Log::Error("No screen named " + std::string(name));
    return false;
  }
  while (!popups_.empty()) {
    Entry* top = popups_.back();
    // Popped before Hide, so OnHidden already sees the stack without this pop-up.
    popups_.pop_back();
    Hide(*top, false, {});
  }
  // Replacing a screen with itself skips OnHidden; it only gets OnSet and OnShown again with the
  // new data.
  if (screen_ != nullptr && screen_ != entry) Hide(*screen_, false, {});
  screen_ = entry;
  currentScreen_ = entry->name;
  UpdateCover();
  Show(*entry, data, kScreenOrder, false);
  Focus(entry->controller, false);
  return true;
}

bool SceneStack::PushPopup(std::string_view name, std::any data) {
  Entry* entry = Lookup(name);
  if (entry == nullptr || entry->kind != SceneKind::Popup) {
    Log::Error("No pop-up named " + std::string(name));
    return false;
  }
  // An open pop-up is taken out before it is added again, so it appears in the list once.
  popups_.erase(std::remove(popups_.begin(), popups_.end(), entry), popups_.end());
  popups_.push_back(entry);
  UpdateCover();
  // The size already includes the new pop-up: the first opens at 210, a second above it at 220,
  // both over the menu's 100.
  Show(*entry, data, kPopupOrder + 10 * static_cast<int>(popups_.size()), true);
  Focus(entry->controller, false);
  return true;
}

// With pop-ups A and B open, closing takes B off the list and gives focus to A straight away,
// while B may still be fading. With none open, only `done` runs and no focus event fires.
void SceneStack::Close(bool immediate, std::function<void()> done) {
  if (popups_.empty()) {
    if (done) done();
    return;
  }
  Entry* top = popups_.back();
  popups_.pop_back();
  Hide(*top, !immediate, std::move(done));
  // Must follow Hide, which puts a fading pop-up in `fading_`; updating in between would lift the
  // cover during the fade.
  UpdateCover();
  SceneController* revealed = !popups_.empty()     ? popups_.back()->controller
                              : screen_ != nullptr ? screen_->controller
                                                   : nullptr;
  Focus(revealed, true);
}

bool SceneStack::LoadMenu(std::string_view name, std::any data) {
  Entry* entry = Lookup(name);
  if (entry == nullptr || entry->kind != SceneKind::Menu) {
    Log::Error("No menu scene named " + std::string(name));
    return false;
  }
  if (menu_ != nullptr && menu_ != entry->controller) {
    // Only the menu's controller is remembered, so its entry is found by comparing controllers.
    for (auto& [n, e] : scenes_) {
      if (e->controller == menu_) Hide(*e, false, {});
    }
  }
  Show(*entry, data, kMenuOrder, false);
  // Read after Show, because the first showing is what creates the controller.
  menu_ = entry->controller;
  return true;
}

void SceneStack::ShowLoading(float alpha, float timeout, std::function<void()> onTimeout,
                             float delay) {
  overlay()->Show(alpha, timeout, std::move(onTimeout), delay);
}

void SceneStack::HideLoading() {
  // Hiding never creates the overlay, unlike showing.
  if (overlay_ != nullptr) overlay_->Hide();
}

int SceneStack::loadingCount() const {
  return overlay_ != nullptr ? overlay_->count() : 0;
}
bool SceneStack::loadingVisible() const {
  return overlay_ != nullptr && overlay_->visible();
}

std::string SceneStack::topScene() const {
  if (!popups_.empty()) return popups_.back()->name;
  return currentScreen_;
}

// The menu is not considered here, so it never receives the back key through the stack.
SceneController* SceneStack::Top() const {
  if (!popups_.empty()) return popups_.back()->controller;
  return screen_ != nullptr ? screen_->controller : nullptr;
}

// A registered scene that has not been built yet also gives nullptr.
SceneController* SceneStack::Find(std::string_view name) const {
  const Entry* e = Lookup(name);
  return e != nullptr ? e->controller : nullptr;
}

bool SceneStack::IsOpen(std::string_view name) const {
  const Entry* e = Lookup(name);
  if (e == nullptr) return false;
  // A scene never built has no controller; without a menu that must not read as the menu.
  return screen_ == e || (menu_ != nullptr && menu_ == e->controller) ||
         std::find(popups_.begin(), popups_.end(), e) != popups_.end();
}

void SceneStack::HandleBackKey() {
  // Tests the count, not visibility, so the key is blocked during the overlay's delay too.
  if (loadingCount() > 0) return;  // nothing goes back while something loads
  if (backKeyFirst && backKeyFirst()) return;
  if (SceneController* top = Top()) top->OnKeyBack();
}

}  // namespace host
