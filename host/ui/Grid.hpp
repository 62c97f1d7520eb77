// Layouts that place their active children again on request: a grid of equal cells and a table
// whose rows and columns take their children's sizes.
#pragma once

#include <vector>

#include "host/core/Component.hpp"
#include "host/core/Math.hpp"

namespace host {

class GameObject;

class Grid : public Component {
 public:
  enum class Arrangement { Horizontal, Vertical };  // fill rows first, or columns first
  Arrangement arrangement = Arrangement::Horizontal;
  float cellWidth = 100.0f;
  float cellHeight = 100.0f;
  int maxPerLine = 0;        // 0: one line
  bool hideInactive = true;  // inactive children take no cell
  // Centre the block of cells on the grid's origin (otherwise the first cell sits at it and the
  // rest follow right and down).
  bool centered = true;
  // Lays out again in every layout pass (otherwise only on Reposition and at start).
  bool repositionEveryFrame = false;

  void Reposition();
  void Start() override { Reposition(); }
  int placedCount() const { return placed_; }

 private:
  int placed_ = 0;
  std::vector<GameObject*> cells_;  // reused between layouts
};

class Table : public Component {
 public:
  int columns = 1;
  Vec2 padding{4.0f, 4.0f};  // space around each cell
  bool hideInactive = true;
  bool centered = true;
  // Lays children out in rows of `columns`, each column as wide as its widest child and each
  // row as tall as its tallest (children without a widget count as empty cells).
  void Reposition();
  void Start() override { Reposition(); }
  Vec2 contentSize() const { return content_; }

 private:
  Vec2 content_{};
};

}  // namespace host
