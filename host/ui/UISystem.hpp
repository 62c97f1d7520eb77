// Routes touches to widgets (hit-testing in reverse draw order, press/click/drag per finger) and
// runs the interface layout pass (roots, anchors, grids).
#pragma once

#include <vector>

#include "host/core/Singleton.hpp"
#include "host/render/DrawList.hpp"
#include "host/ui/PointerHandler.hpp"

namespace host {

class Engine;
class GameObject;
class Widget;

class UISystem : public Singleton<UISystem> {
 public:
  UISystem();

  // Plugs into the engine's input pass (after Input's) and the renderer's layout hook.
  static void Install(Engine& engine);

  // Sizes roots, applies anchors top-down and re-lays grids that ask for it.
  void Layout();
  // Handles this frame's touches (the input pass calls it).
  void ProcessTouches();

  // The top widget that takes touches at this screen point, or nullptr; fills the event's world
  // point and camera.
  Widget* Raycast(Vec2 screen, PointerEvent* event = nullptr);
  // The handler that would receive a touch at this point (walks up from the widget hit).
  PointerHandler* HandlerAt(Vec2 screen);

  // A mouse wheel turn at this screen point (pixels), handled in the next input pass: the
  // nearest handler under it that scrolls gets it. The window's wheel events come here too.
  void InjectWheel(Vec2 screen, float notches);

  // Pixels a finger travels before a press turns into a drag.
  float dragThreshold = 10.0f;

 private:
  struct Finger {
    int id = 0;
    GameObject* pressObject = nullptr;
    PointerHandler* press = nullptr;
    GameObject* dragObject = nullptr;
    PointerHandler* drag = nullptr;
    const class Camera* camera = nullptr;
    Vec2 start{};
    Vec2 lastWorld{};
    bool dragging = false;
  };
  void ProcessWheel();
  void Began(const struct Touch& t);
  void Moved(Finger& f, const struct Touch& t);
  void Ended(Finger& f, const struct Touch& t, bool cancelled);
  Finger* Find(int id);
  void Forget(GameObject* object);
  void LayoutVisit(GameObject& object);
  PointerEvent MakeEvent(const Finger& f, Vec2 screen);

  DrawList list_;
  std::vector<Finger> fingers_;
  struct Wheel {
    Vec2 screen;
    float notches;
  };
  std::vector<Wheel> wheels_;
};

// Walks up from `object` to the first component that handles touches; fills `owner`.
PointerHandler* FindHandler(GameObject* object, GameObject** owner, bool wantsDrag = false);

}  // namespace host
