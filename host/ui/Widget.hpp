// The interface building block: a rectangle with pivot, anchors, colour and opacity.
#pragma once

#include <string>

#include "host/core/GameObject.hpp"
#include "host/core/World.hpp"
#include "host/render/Drawable.hpp"

namespace host {

// Objects of the interface live on this layer; the interface camera draws only it.
constexpr int kUILayer = 5;

// Sizes are interface units: the reference screen is 540 x 960 units (see UIRoot). Positions
// are the pivot's place in the parent's space, y up.
class Widget : public Drawable {
 public:
  enum class AnchorMode { None, Point, Stretch };

  Vec2 size{100.0f, 100.0f};
  Vec2 pivot{0.5f, 0.5f};
  Color color = Color::White();
  // Whether touches stop at this widget (buttons, backgrounds of pop-ups).
  bool raycastTarget = false;
  // While false, touches that land on this widget or any widget below it are swallowed: a
  // pop-up fading out stays drawn but must not act a second time.
  bool acceptsInput = true;
  // Whether `object` and every widget above it take input.
  static bool TakesInput(const GameObject& object);

  // Keeps the pivot at a fixed place relative to a point of the parent's rectangle (0,0 its
  // bottom-left, 1,1 its top-right), e.g. (0.5, 1) and (0, -40): 40 units below the top centre.
  void AnchorPoint(Vec2 anchor, Vec2 offset);
  // Stretches between two anchor points of the parent with offsets (margins), e.g. (0,0),(1,1),
  // (10,10),(-10,-10): the parent's rectangle less 10 units on each side.
  void AnchorStretch(Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin, Vec2 offsetMax);
  void ClearAnchors() { anchorMode_ = AnchorMode::None; }
  AnchorMode anchorMode() const { return anchorMode_; }
  // Places and sizes this widget inside its parent widget by its anchors (layout pass).
  void ApplyAnchors();

  // The rectangle in the parent's space and in world units.
  WorldRect LocalRect() const;
  WorldRect worldRect() const;

  void SetAlpha(float a) { alpha = a; }
  float GetAlpha() const { return alpha; }

  // An empty widget draws nothing; subclasses draw their content.
  void Draw(DrawContext& /*ctx*/) override {}
  bool Bounds(WorldRect& out) const override {
    out = worldRect();
    return true;
  }

  // The nearest widget above this one in the tree, or nullptr.
  Widget* ParentWidget() const;

 private:
  AnchorMode anchorMode_ = AnchorMode::None;
  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 offsetMin_{};
  Vec2 offsetMax_{};
};

namespace ui {
// A new object under `parent` on the parent's layer (the interface layer when no parent), with
// the component T added.
template <class T, class... Args>
T* Create(GameObject* parent, std::string name, Args&&... args) {
  GameObject* go =
      parent != nullptr ? parent->world().CreateObject(std::move(name), parent) : nullptr;
  if (go == nullptr) return nullptr;
  go->layer = parent->layer;
  return go->AddComponent<T>(std::forward<Args>(args)...);
}
}  // namespace ui

}  // namespace host
