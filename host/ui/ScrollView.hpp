// A clipped viewport whose content is dragged along one axis, with momentum and spring-back;
// and the recycling of a small pool of rows over a long list (wrap content).
#pragma once

#include <vector>

#include "host/ui/Event.hpp"
#include "host/ui/PointerHandler.hpp"
#include "host/ui/Widget.hpp"

namespace host {

// The content object is moved so that offset 0 shows its top (vertical) or left edge at the
// viewport's top or left edge; rows are placed downwards (rightwards) from the content origin.
class ScrollView : public Widget, public PointerHandler {
 public:
  ScrollView() { raycastTarget = true; }
  bool vertical = true;
  GameObject* content = nullptr;
  // Scrolling off: drags pass through as nothing (lists shorter than their view).
  bool scrollEnabled = true;
  float deceleration = 4.0f;  // momentum decay per second
  float spring = 12.0f;       // pull back into range per second
  // Distance one wheel notch glides the content (it eases out like a flick).
  float wheelStep = 120.0f;

  // The scrollable range from a content length along the axis (offsets 0 .. length - view).
  void SetContentLength(float length);
  // An explicit offset range; `unbounded` scrolls forever (wrap content without limits).
  void SetOffsetRange(float minOffset, float maxOffset, bool unbounded = false);
  float scrollOffset() const { return offset_; }
  void SetScrollOffset(float offset);  // clamped to the range; stops momentum
  float viewLength() const { return vertical ? size.y : size.x; }
  float minOffset() const { return minOffset_; }
  float maxOffset() const { return maxOffset_; }
  bool dragging() const { return dragging_; }
  Event<float> onScrolled;

  bool WantsDrag() const override { return scrollEnabled && isActiveAndEnabled(); }
  void OnDragStart(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnDragEnd(const PointerEvent& e) override;
  bool WantsScroll() const override { return scrollEnabled && isActiveAndEnabled(); }
  void OnScroll(const PointerEvent& e, float notches) override;
  // Scrolls the least distance that shows the span [from, to] of the content (offsets along
  // the axis from the content's top or left edge); stops momentum.
  void ScrollToShow(float from, float to);
  float velocity() const { return velocity_; }
  bool ClipRect(WorldRect& out) const override;
  void Update() override;
  void LateUpdate() override { PlaceContent(); }

  // Moves the content to show the current offset.
  void PlaceContent();

 private:
  float Clamped(float offset) const;
  float offset_ = 0.0f;
  float velocity_ = 0.0f;
  float minOffset_ = 0.0f;
  float maxOffset_ = 0.0f;
  bool unbounded_ = false;
  bool dragging_ = false;
};

// On the content object of a scroll view: its children are a pool of row widgets, each placed
// at the row it shows. Rows are counted from the top (0, 1, 2, ...); the index handed to the
// game is 0, -1, -2, ... downwards for vertical lists and 0, 1, 2, ... for horizontal ones.
class WrapContent : public Component {
 public:
  float itemSize = 100.0f;
  // Allowed indices (inclusive). Equal values mean no limit.
  int minIndex = 0;
  int maxIndex = 0;
  // Hands each row widget its new place: (row object, its place in the pool, index).
  Event<GameObject*, int, int> onInitializeItem;

  // The index of a row (0 at the top or left).
  static int RealIndexForRow(int row, bool vertical) { return vertical ? -row : row; }
  static int RowForRealIndex(int index, bool vertical) { return vertical ? -index : index; }
  // The pool place that shows a row.
  static int SlotForRow(int row, int poolSize);
  // The first row shown for a scroll offset, keeping the pool inside the allowed rows.
  static int FirstRow(float offset, float itemSize, int poolSize, bool bounded, int rowMin,
                      int rowMax);

  // Re-hands every row (after the data behind them changed).
  void ResetChildPositions();
  // Places rows for the current offset; calls onInitializeItem for rows that changed.
  void WrapNow();
  // The row each pool place shows now (for tests).
  const std::vector<int>& assignedRows() const { return assigned_; }
  bool bounded() const { return minIndex != maxIndex; }

  void Start() override;
  void LateUpdate() override { WrapNow(); }

 private:
  ScrollView* view_ = nullptr;
  std::vector<int> assigned_;
  std::vector<GameObject*> pool_;
};

}  // namespace host
