// Touch routing and interface layout.
#include "host/ui/UISystem.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "host/core/Engine.hpp"
#include "host/input/Input.hpp"
#include "host/physics/Camera.hpp"
#include "host/physics/Screen.hpp"
#include "host/render/Renderer.hpp"
#include "host/ui/Grid.hpp"
#include "host/ui/TextInput.hpp"
#include "host/ui/UIRoot.hpp"
#include "host/ui/Widget.hpp"

namespace host {

// Routes touches and wheel turns to the PointerHandler components of the widgets under them, and
// lays the interface out. In the input phase ProcessTouches applies the layout, delivers queued
// wheel turns, then takes the touches through Began, Moved and Ended. Raycast finds the widget and
// FindHandler climbs from it to a handler, which the finger's record in fingers_ keeps for the
// later events. Handlers may destroy objects while being called, so Forget empties the pointers to
// a destroyed object.
UISystem::UISystem() {
  fingers_.reserve(10);
}

// The Renderer must exist before this call, or the second layout pass, just before drawing, is not
// hooked in. That pass places what changed after the input phase.
void UISystem::Install(Engine& engine) {
  UISystem::Instance();
  engine.AddPhaseHook(FramePhase::Input, [] { UISystem::Instance().ProcessTouches(); });
  Input::AddEventListener([](const SDL_Event& event) {
    if (event.type != SDL_MOUSEWHEEL || !UISystem::HasInstance()) return;
    int x = 0;
    int y = 0;
    SDL_GetMouseState(&x, &y);
    float notches = event.wheel.preciseY;
    // SDL reports the opposite sign for a flipped wheel, so it is turned back here.
    if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
    // SDL gives the mouse in window units, while Raycast takes pixels: at density 2, (100, 50)
    // becomes (200, 100).
    const float density = Screen::pixelDensity();
    UISystem::Instance().InjectWheel(
        {static_cast<float>(x) * density, static_cast<float>(y) * density}, notches);
  });
  engine.world().AddDestroyListener([](GameObject* object) {
    if (UISystem::HasInstance()) UISystem::Instance().Forget(object);
  });
  if (Renderer::HasInstance()) {
    Renderer::Instance().AddPreDrawHook([] {
      if (UISystem::HasInstance()) UISystem::Instance().Layout();
    });
  }
}

// The object itself is tried before its parents, and `owner` is written only on success. With
// wantsDrag, handlers that refuse drags are passed over, so a press on a button inside a scroll
// view can reach the view.
PointerHandler* FindHandler(GameObject* object, GameObject** owner, bool wantsDrag) {
  for (GameObject* o = object; o != nullptr; o = o->parent()) {
    for (const auto& c : o->components()) {
      if (!c->enabled() || c->IsDestroying()) continue;
      auto* h = dynamic_cast<PointerHandler*>(c.get());
      if (h == nullptr || (wantsDrag && !h->WantsDrag())) continue;
      if (owner != nullptr) *owner = o;
      return h;
    }
  }
  return nullptr;
}

void UISystem::Layout() {
  const World& world = Engine::Get().world();
  for (const auto& object : world.objects()) {
    if (object->parent() == nullptr && object->activeInHierarchy() && !object->IsDestroying()) {
      LayoutVisit(*object);
    }
  }
}

// Parents come before children, and within an object the root size, then anchors, then grid, so
// each step works from sizes settled before it.
void UISystem::LayoutVisit(GameObject& object) {
  if (!object.activeInHierarchy() || object.IsDestroying()) return;
  if (auto* root = object.GetComponent<UIRoot>()) root->Fit();
  if (auto* w = object.GetComponent<Widget>()) w->ApplyAnchors();
  if (auto* g = object.GetComponent<Grid>(); g != nullptr && g->repositionEveryFrame)
    g->Reposition();
  for (GameObject* child : object.children()) LayoutVisit(*child);
}

// Walks both lists from the back, and the first widget to pass the tests wins. `event` is filled
// only on a hit; otherwise its camera stays null.
Widget* UISystem::Raycast(Vec2 screen, PointerEvent* event) {
  list_.Build(Engine::Get().world());
  const auto& cameras = Camera::allCameras();
  const auto& items = list_.items();
  for (auto cam = cameras.rbegin(); cam != cameras.rend(); ++cam) {
    const Vec3 w3 = (*cam)->ScreenToWorldPoint({screen.x, screen.y, 0});
    const Vec2 world{w3.x, w3.y};
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
      if (((*cam)->cullingMask & it->layerBit) == 0) continue;
      auto* widget = dynamic_cast<Widget*>(it->drawable);
      if (widget == nullptr || !widget->raycastTarget) continue;
      if (it->clipped && !it->clip.Contains(world)) continue;
      if (!widget->worldRect().Contains(world)) continue;
      if (!Widget::TakesInput(widget->gameObject())) return nullptr;  // swallowed, not passed down
      if (event != nullptr) {
        event->world = world;
        event->screen = screen;
        event->camera = *cam;
      }
      return widget;
    }
  }
  return nullptr;
}

PointerHandler* UISystem::HandlerAt(Vec2 screen) {
  Widget* w = Raycast(screen);
  return w != nullptr ? FindHandler(&w->gameObject(), nullptr) : nullptr;
}

UISystem::Finger* UISystem::Find(int id) {
  for (Finger& f : fingers_) {
    if (f.id == id) return &f;
  }
  return nullptr;
}

// The finger keeps its dragging flag, so a drag whose target is gone goes on without calls and
// cannot end as a click.
void UISystem::Forget(GameObject* object) {
  for (Finger& f : fingers_) {
    if (f.pressObject == object) {
      f.pressObject = nullptr;
      f.press = nullptr;
    }
    if (f.dragObject == object) {
      f.dragObject = nullptr;
      f.drag = nullptr;
    }
  }
}

// Uses the camera of the press for the whole gesture, so positions stay comparable. Without a
// camera, world and lastWorld are both zero, and so is the delta.
PointerEvent UISystem::MakeEvent(const Finger& f, Vec2 screen) {
  PointerEvent e;
  e.fingerId = f.id;
  e.screen = screen;
  e.camera = f.camera;
  if (f.camera != nullptr) {
    const Vec3 w = f.camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    e.world = {w.x, w.y};
  }
  e.worldDelta = e.world - f.lastWorld;
  return e;
}

void UISystem::InjectWheel(Vec2 screen, float notches) {
  if (notches != 0.0f) wheels_.push_back({screen, notches});
}

void UISystem::ProcessWheel() {
  for (const Wheel& w : wheels_) {
    PointerEvent e;
    Widget* hit = Raycast(w.screen, &e);
    for (GameObject* o = hit != nullptr ? &hit->gameObject() : nullptr; o != nullptr;
         o = o->parent()) {
      PointerHandler* h = nullptr;
      for (const auto& c : o->components()) {
        auto* handler =
            c->enabled() && !c->IsDestroying() ? dynamic_cast<PointerHandler*>(c.get()) : nullptr;
        if (handler != nullptr && handler->WantsScroll()) {
          h = handler;
          break;
        }
      }
      if (h != nullptr) {
        h->OnScroll(e, w.notches);
        break;
      }
    }
  }
  wheels_.clear();
}

void UISystem::ProcessTouches() {
  Layout();
  ProcessWheel();
  for (const Touch& t : Input::touches()) {
    Finger* f = Find(t.fingerId);
    switch (t.phase) {
      case TouchPhase::Began:
        Began(t);
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        if (f != nullptr) Moved(*f, t);
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        if (f != nullptr) Ended(*f, t, t.phase == TouchPhase::Canceled);
        break;
    }
  }
  // Ended only marks a finger with id -1; removal waits for the end of the loop. A Began reusing
  // the id in the same frame still gets its own record, as Find no longer matches the old one.
  fingers_.erase(
      std::remove_if(fingers_.begin(), fingers_.end(), [](const Finger& f) { return f.id < 0; }),
      fingers_.end());
}

void UISystem::Began(const Touch& t) {
  if (Find(t.fingerId) != nullptr) return;
  PointerEvent e;
  Widget* hit = Raycast(t.position, &e);
  Finger f;
  f.id = t.fingerId;
  f.start = t.position;
  f.camera = e.camera;
  f.lastWorld = e.world;
  if (hit != nullptr) f.press = FindHandler(&hit->gameObject(), &f.pressObject);
  // A tap anywhere but the focused field takes the keyboard away.
  if (TextInput* focused = TextInput::Focused();
      focused != nullptr && static_cast<PointerHandler*>(focused) != f.press) {
    focused->Blur();
  }
  // Recorded before the handler is called, so Forget can find the finger if OnPointerDown destroys
  // the object.
  fingers_.push_back(f);
  if (f.press != nullptr) {
    e.fingerId = t.fingerId;
    f.press->OnPointerDown(e);
  }
}

void UISystem::Moved(Finger& f, const Touch& t) {
  if (t.phase == TouchPhase::Stationary) return;
  PointerEvent e = MakeEvent(f, t.position);
  if (!f.dragging) {
    const Vec2 d = t.position - f.start;
    const float threshold = dragThreshold * Screen::pixelDensity();
    // Compares squares: with a threshold of 10, a move of (6, 8) gives 100, not below 100, and the
    // drag can start. This return leaves lastWorld alone, so the first drag event carries the
    // whole movement since the press.
    if (d.x * d.x + d.y * d.y < threshold * threshold) return;
    GameObject* owner = nullptr;
    PointerHandler* drag =
        f.pressObject != nullptr ? FindHandler(f.pressObject, &owner, true) : nullptr;
    if (drag == nullptr) return;  // nothing scrolls here: the press stays
    if (f.press != nullptr && f.press != drag) f.press->OnPointerUp(e, false);
    if (f.press != drag) {
      f.press = nullptr;
      f.pressObject = nullptr;
    }
    f.drag = drag;
    f.dragObject = owner;
    f.dragging = true;
    drag->OnDragStart(e);
  }
  // On the starting move OnDrag gets the same event, and the same worldDelta, as OnDragStart. If
  // OnDragStart destroyed the object, Forget has emptied f.drag.
  if (f.drag != nullptr) f.drag->OnDrag(e);
  f.lastWorld = e.world;
}

void UISystem::Ended(Finger& f, const Touch& t, bool cancelled) {
  PointerEvent e = MakeEvent(f, t.position);
  if (f.dragging) {
    if (f.drag != nullptr) f.drag->OnDragEnd(e);
  } else if (f.press != nullptr) {
    // Compares handlers, not widgets: pressing a button's label and releasing on its icon still
    // clicks when both lead to the button.
    const bool inside = !cancelled && HandlerAt(t.position) == f.press;
    PointerHandler* press = f.press;
    press->OnPointerUp(e, inside);
    // The handler may have been destroyed by its own release; Forget clears f.press then.
    if (inside && f.press != nullptr) press->OnClick(e);
  }
  f.id = -1;
}

}  // namespace host
