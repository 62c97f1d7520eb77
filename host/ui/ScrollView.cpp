// Scrolling with momentum, and row recycling.
#include "host/ui/ScrollView.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "host/core/Engine.hpp"

namespace host {

void ScrollView::SetContentLength(float length) {
  // Content of 1000 in a view of 400 gives offsets 0 to 600; content shorter than the view gives
  // an empty range at 0.
  SetOffsetRange(0.0f, std::max(0.0f, length - viewLength()), false);
}

void ScrollView::SetOffsetRange(float minOffset, float maxOffset, bool unbounded) {
  // std::clamp requires that the lower bound does not exceed the upper one.
  maxOffset = std::max(minOffset, maxOffset);
  // WrapContent passes its range in every frame. Without this return, the clamp below would cut
  // off an overshoot each time instead of letting the spring ease it back.
  if (minOffset == minOffset_ && maxOffset == maxOffset_ && unbounded == unbounded_) return;
  minOffset_ = minOffset;
  maxOffset_ = maxOffset;
  unbounded_ = unbounded;
  // A shorter list pulls the offset in at once (outside a drag; the spring handles overshoot).
  if (!dragging_) offset_ = Clamped(offset_);
}

float ScrollView::Clamped(float offset) const {
  if (unbounded_) return offset;
  return std::clamp(offset, minOffset_, maxOffset_);
}

void ScrollView::SetScrollOffset(float offset) {
  offset_ = Clamped(offset);
  velocity_ = 0.0f;
  PlaceContent();
  onScrolled.Invoke(offset_);
}

void ScrollView::OnDragStart(const PointerEvent& /*e*/) {
  dragging_ = true;
  velocity_ = 0.0f;
}

void ScrollView::OnDrag(const PointerEvent& e) {
  if (!dragging_) return;
  const float scale =
      std::fabs(vertical ? gameObject().lossyScale().y : gameObject().lossyScale().x);
  // Dragging up or left increases the offset. Dividing by the scale turns world units into local
  // ones: 10 units up at scale 2 adds 5.
  float delta = (vertical ? e.worldDelta.y : -e.worldDelta.x) / (scale > 0 ? scale : 1.0f);
  // Past either end the content follows the finger at half speed.
  if (!unbounded_ && (offset_ < minOffset_ || offset_ > maxOffset_)) delta *= 0.5f;
  offset_ += delta;
  const float dt = Time::unscaledDeltaTime();
  // Averages the newest speed with the previous value, so one uneven event does not decide the
  // flick alone.
  if (dt > 0.0f) velocity_ = velocity_ * 0.5f + (delta / dt) * 0.5f;
  PlaceContent();
  onScrolled.Invoke(offset_);
}

void ScrollView::OnDragEnd(const PointerEvent& /*e*/) {
  dragging_ = false;
}

void ScrollView::OnScroll(const PointerEvent& /*e*/, float notches) {
  // With the default values one notch adds 480 units per second, which decays over about 120 units
  // of travel.
  if (!scrollEnabled) return;
  // An impulse rather than a jump, so wheel scrolling glides and stops as a flick does: the
  // momentum travels velocity / deceleration in all.
  velocity_ -= notches * wheelStep * deceleration;
}

void ScrollView::ScrollToShow(float from, float to) {
  float target = offset_;
  // A span that cannot fit, or that starts before the view, is aligned by its start. Otherwise it
  // moves just far enough: at offset 0 in a view of 400, the span 450 to 500 gives offset 100.
  if (to - from >= viewLength() || from < offset_) {
    target = from;
  } else if (to > offset_ + viewLength()) {
    target = to - viewLength();
  }
  if (target != offset_) SetScrollOffset(target);
  velocity_ = 0.0f;
}

void ScrollView::Update() {
  if (dragging_) return;
  const float dt = Time::unscaledDeltaTime();
  if (dt <= 0.0f) return;
  const float before = offset_;
  if (std::fabs(velocity_) > 1.0f) {
    offset_ += velocity_ * dt;
    // Exponential decay slows the content equally over a given time, whatever the frame rate.
    velocity_ *= std::exp(-deceleration * dt);
  } else {
    velocity_ = 0.0f;
  }
  if (!unbounded_) {
    const float target = std::clamp(offset_, minOffset_, maxOffset_);
    if (target != offset_) {
      velocity_ = 0.0f;
      // With a spring of 12 and a frame of 0.016 seconds, k is about 0.17, so each frame closes
      // about a sixth of the overshoot.
      const float k = 1.0f - std::exp(-spring * dt);
      offset_ += (target - offset_) * k;
      // The easing only ever approaches the target, so the last half unit is snapped.
      if (std::fabs(target - offset_) < 0.5f) offset_ = target;
    }
  }
  if (offset_ != before) onScrolled.Invoke(offset_);
}

void ScrollView::PlaceContent() {
  if (content == nullptr || content->IsDestroying()) return;
  const WorldRect r = LocalRect();
  const Vec3 here = gameObject().localPosition;
  // The content is a child of this object: place it relative to our own pivot.
  if (vertical) {
    content->localPosition = {0.0f, (r.yMax - here.y) + offset_, content->localPosition.z};
  } else {
    content->localPosition = {(r.xMin - here.x) - offset_, 0.0f, content->localPosition.z};
  }
}

bool ScrollView::ClipRect(WorldRect& out) const {
  out = worldRect();
  return true;
}

int WrapContent::SlotForRow(int row, int poolSize) {
  if (poolSize <= 0) return 0;
  // The remainder of a negative row is negative in C++: row -1 in a pool of 5 gives -1, and adding
  // 5 makes it slot 4.
  return ((row % poolSize) + poolSize) % poolSize;
}

int WrapContent::FirstRow(float offset, float itemSize, int poolSize, bool bounded, int rowMin,
                          int rowMax) {
  // One spare row above the view keeps rows ready while scrolling up.
  int first = static_cast<int>(std::floor(offset / std::max(itemSize, 1e-3f))) - 1;
  if (bounded) {
    // For rows 0 to 9 and a pool of 6 the first row is at most 4. The lower limit is applied last,
    // so a pool larger than the range starts at rowMin.
    first = std::min(first, rowMax - poolSize + 1);
    first = std::max(first, rowMin);
  }
  return first;
}

void WrapContent::Start() {
  for (GameObject* p = gameObject().parent(); p != nullptr && view_ == nullptr; p = p->parent()) {
    view_ = p->GetComponent<ScrollView>();
  }
  ResetChildPositions();
}

void WrapContent::ResetChildPositions() {
  pool_.clear();
  for (GameObject* child : gameObject().children()) {
    if (!child->IsDestroying()) pool_.push_back(child);
  }
  // INT_MIN matches no row, so WrapNow places every pool object again and hands out those in
  // range.
  assigned_.assign(pool_.size(), INT_MIN);
  WrapNow();
}

void WrapContent::WrapNow() {
  if (pool_.empty() || !isActiveAndEnabled()) return;
  const bool vertical = view_ == nullptr || view_->vertical;
  const int n = static_cast<int>(pool_.size());
  // Allowed rows from the allowed indices.
  int rowMin = 0;
  int rowMax = 0;
  if (bounded()) {
    const int a = RowForRealIndex(minIndex, vertical);
    const int b = RowForRealIndex(maxIndex, vertical);
    // Vertical indices run downwards, so indices -9 to 0 become rows 9 and 0 and need sorting.
    rowMin = std::min(a, b);
    rowMax = std::max(a, b);
  }
  if (view_ != nullptr) {
    if (bounded()) {
      view_->SetOffsetRange(static_cast<float>(rowMin) * itemSize,
                            static_cast<float>(rowMax + 1) * itemSize - view_->viewLength());
    } else {
      view_->SetOffsetRange(0.0f, 0.0f, true);
    }
  }
  // Read after the range is set, because a changed range may have pulled the offset in.
  const float offset = view_ != nullptr ? view_->scrollOffset() : 0.0f;
  const int first = FirstRow(offset, itemSize, n, bounded(), rowMin, rowMax);
  for (int row = first; row < first + n; ++row) {
    const int slot = SlotForRow(row, n);
    // Scrolling by one row changes a single slot: when a pool of 6 goes from rows 1-6 to 2-7, row
    // 7 takes the slot row 1 left.
    if (assigned_[static_cast<std::size_t>(slot)] == row) continue;
    assigned_[static_cast<std::size_t>(slot)] = row;
    GameObject* item = pool_[static_cast<std::size_t>(slot)];
    // Half a row is added to reach the middle: row 2 at size 100 sits at 250, negated for vertical
    // lists because y points up.
    const float along = (static_cast<float>(row) + 0.5f) * itemSize;
    if (vertical) {
      item->localPosition = {item->localPosition.x, -along, item->localPosition.z};
    } else {
      item->localPosition = {along, item->localPosition.y, item->localPosition.z};
    }
    const bool inRange = !bounded() || (row >= rowMin && row <= rowMax);
    // Surplus pool objects are hidden and get no event; the others are active before their handler
    // runs.
    item->SetActive(inRange);
    if (inRange) onInitializeItem.Invoke(item, slot, RealIndexForRow(row, vertical));
  }
}

}  // namespace host
