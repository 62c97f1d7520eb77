// Depth-first walk of the object tree into sortable draw items.
#include "host/render/DrawList.hpp"

#include <algorithm>

#include "host/core/GameObject.hpp"
#include "host/core/World.hpp"

namespace host {

// Turns the object tree into a flat list ordered back to front. Build empties the list and
// restarts the tree counter, starts Visit at each live root, then sorts what Visit appended.
// Canvas order, alpha and clip travel down by value, so one sibling's state can't leak into
// another. treeIndex is unique within a build, so ties end in tree order even though std::sort
// isn't stable.
void DrawList::Build(const World& world) {
  items_.clear();
  next_ = 0;
  for (const auto& object : world.objects()) {
    if (object->parent() == nullptr && object->activeInHierarchy() && !object->IsDestroying()) {
      Visit(*object, Inherited{0, 1.0f, false, {}});
    }
  }
  std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.canvasOrder != b.canvasOrder) return a.canvasOrder < b.canvasOrder;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    return a.treeIndex < b.treeIndex;
  });
}

void DrawList::Visit(const GameObject& object, Inherited state) {
  if (!object.activeInHierarchy() || object.IsDestroying()) return;
  Inherited childState = state;
  bool first = true;
  for (const auto& component : object.components()) {
    // Canvases are looked up in a pass of their own, so a drawable listed before the canvas on the
    // same object still gets its order. A nested canvas replaces the inherited order.
    if (auto* canvas = dynamic_cast<Canvas*>(component.get());
        canvas != nullptr && canvas->enabled() && !canvas->IsDestroying()) {
      state.canvasOrder = canvas->sortingOrder;
      childState.canvasOrder = canvas->sortingOrder;
    }
  }
  for (const auto& component : object.components()) {
    auto* d = dynamic_cast<Drawable*>(component.get());
    if (d == nullptr || !d->enabled() || d->IsDestroying()) continue;
    DrawItem item;
    item.drawable = d;
    item.canvasOrder = state.canvasOrder;
    item.sortingOrder = d->sortingOrder;
    item.treeIndex = next_++;
    item.alpha = state.alpha * d->alpha;
    item.clipped = state.clipped;
    item.clip = state.clip;
    const int layer = object.layer;
    // Shifting by a layer outside 0 to 31 would be undefined; such a layer gets no bit, so it
    // matches no mask.
    item.layerBit = (layer >= 0 && layer < 32) ? (1u << layer) : 0u;
    items_.push_back(item);
    if (first) {
      // The object's first drawable is its visual root: its alpha and clip pass to children.
      childState.alpha = item.alpha;
      WorldRect clip;
      if (d->ClipRect(clip)) {
        // Nested clips can only shrink. The drawable itself keeps the clip it inherited; its own
        // applies from its children down.
        childState.clip = state.clipped ? state.clip.Intersect(clip) : clip;
        childState.clipped = true;
      }
      first = false;
    }
  }
  for (const GameObject* child : object.children()) Visit(*child, childState);
}

}  // namespace host
