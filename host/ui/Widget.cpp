// Widget rectangles and anchoring.
#include "host/ui/Widget.hpp"

#include <cmath>

namespace host {

// Turns stored anchors into a place and size, and reports a widget's rectangle in its parent's
// space or the world. AnchorPoint and AnchorStretch only record numbers; ApplyAnchors uses them
// later. It reads the parent's current size, so parents have to be laid out before their children.
void Widget::AnchorPoint(Vec2 anchor, Vec2 offset) {
  anchorMode_ = AnchorMode::Point;
  anchorMin_ = anchor;
  anchorMax_ = anchor;
  offsetMin_ = offset;
  offsetMax_ = offset;
}

void Widget::AnchorStretch(Vec2 anchorMin, Vec2 anchorMax, Vec2 offsetMin, Vec2 offsetMax) {
  anchorMode_ = AnchorMode::Stretch;
  anchorMin_ = anchorMin;
  anchorMax_ = anchorMax;
  offsetMin_ = offsetMin;
  offsetMax_ = offsetMax;
}

Widget* Widget::ParentWidget() const {
  for (GameObject* p = gameObject().parent(); p != nullptr; p = p->parent()) {
    if (Widget* w = p->GetComponent<Widget>()) return w;
  }
  return nullptr;
}

void Widget::ApplyAnchors() {
  if (anchorMode_ == AnchorMode::None) return;
  Widget* parent = ParentWidget();
  // With no widget above there is no rectangle to anchor to, so the place and size stay as they
  // were.
  if (parent == nullptr) return;
  // The parent's rectangle in its own space; only valid for a direct widget parent or one whose
  // in-between objects sit at the origin.
  const WorldRect pr{-parent->pivot.x * parent->size.x, -parent->pivot.y * parent->size.y,
                     (1.0f - parent->pivot.x) * parent->size.x,
                     (1.0f - parent->pivot.y) * parent->size.y};
  // A centred 540 x 960 parent spans -270..270 and -480..480, so anchor (0.5, 1) with offset (0,
  // -40) lands at (0, 440).
  const float ax0 = pr.xMin + anchorMin_.x * pr.width();
  const float ay0 = pr.yMin + anchorMin_.y * pr.height();
  if (anchorMode_ == AnchorMode::Point) {
    gameObject().localPosition.x = ax0 + offsetMin_.x;
    gameObject().localPosition.y = ay0 + offsetMin_.y;
    return;
  }
  const float ax1 = pr.xMin + anchorMax_.x * pr.width();
  const float ay1 = pr.yMin + anchorMax_.y * pr.height();
  const float x0 = ax0 + offsetMin_.x;
  const float y0 = ay0 + offsetMin_.y;
  const float x1 = ax1 + offsetMax_.x;
  const float y1 = ay1 + offsetMax_.y;
  // Margins wider than the parent give zero, not a negative size: 60 and -60 in a width of 100 put
  // x0 at 10 and x1 at -10.
  size = {std::fmax(0.0f, x1 - x0), std::fmax(0.0f, y1 - y0)};
  // The position is the pivot's place, so it needs the new size from the line above.
  gameObject().localPosition.x = x0 + pivot.x * size.x;
  gameObject().localPosition.y = y0 + pivot.y * size.y;
}

WorldRect Widget::LocalRect() const {
  const Vec3 p = gameObject().localPosition;
  return {p.x - pivot.x * size.x, p.y - pivot.y * size.y, p.x + (1.0f - pivot.x) * size.x,
          p.y + (1.0f - pivot.y) * size.y};
}

WorldRect Widget::worldRect() const {
  const GameObject& go = gameObject();
  const Vec3 p = go.position();
  const Vec3 s = go.lossyScale();
  const float w = size.x * std::fabs(s.x);
  const float h = size.y * std::fabs(s.y);
  const float x0 = p.x - pivot.x * w;
  const float y0 = p.y - pivot.y * h;
  return {x0, y0, x0 + w, y0 + h};
}

bool Widget::TakesInput(const GameObject& object) {
  for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
    // Objects without a widget do not block input; the walk goes on past them.
    const auto* w = o->GetComponent<Widget>();
    if (w != nullptr && !w->acceptsInput) return false;
  }
  return true;
}

}  // namespace host
