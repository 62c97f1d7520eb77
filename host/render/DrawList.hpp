// The ordered list of what is drawn this frame, with inherited alpha and clipping; also the order
// hit-testing walks backwards. Needs no renderer.
#pragma once

#include <cstdint>
#include <vector>

#include "host/render/Drawable.hpp"

namespace host {

class World;

struct DrawItem {
  Drawable* drawable = nullptr;
  int canvasOrder = 0;
  int sortingOrder = 0;
  int treeIndex = 0;
  float alpha = 1.0f;
  bool clipped = false;
  WorldRect clip{};
  std::uint32_t layerBit = 1;
};

class DrawList {
 public:
  DrawList() { items_.reserve(1024); }
  // Walks every active object of the world; keeps its storage between frames.
  void Build(const World& world);
  // Back to front.
  const std::vector<DrawItem>& items() const { return items_; }

 private:
  struct Inherited {
    int canvasOrder;
    float alpha;
    bool clipped;
    WorldRect clip;
  };
  void Visit(const GameObject& object, Inherited state);
  std::vector<DrawItem> items_;
  int next_ = 0;
};

}  // namespace host
