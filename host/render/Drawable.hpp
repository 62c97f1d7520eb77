// Base of everything drawn: sorting order, own alpha (multiplied down the tree), clipping hook.
#pragma once

#include <cstdint>

#include "host/core/Component.hpp"
#include "host/render/Types.hpp"

namespace host {

struct DrawContext;

// Draw order: cameras by depth; within a camera by (canvas order, sortingOrder, tree order),
// where tree order is depth-first, parents before children, siblings in creation order. A
// drawable is drawn by every camera whose culling mask has its object's layer.
class Drawable : public Component {
 public:
  int sortingOrder = 0;
  // Own opacity; children's opacity is multiplied by it (a fading pop-up fades all its parts).
  float alpha = 1.0f;

  // Draws itself; ctx.alpha is the effective opacity. Called only with a camera that sees it.
  virtual void Draw(DrawContext& ctx) = 0;
  // When it returns true, children are clipped to `out` (world units), e.g. a scroll view.
  virtual bool ClipRect(WorldRect& /*out*/) const { return false; }
  // The area it draws in (world units), when it knows it: a clipped drawable whose area lies
  // wholly outside its clip is not drawn at all (the rows of a long list out of view).
  virtual bool Bounds(WorldRect& /*out*/) const { return false; }
};

// Sets the canvas order for its subtree (pop-ups draw above screens).
class Canvas : public Component {
 public:
  int sortingOrder = 0;
};

}  // namespace host
