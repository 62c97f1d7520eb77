// The layout audit: texts measured as Label draws them, then compared with each other, the
// window and the covers.
#include "host/ui/LayoutAudit.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/core/GameObject.hpp"
#include "host/ui/Label.hpp"

namespace host {

namespace {

// Rounding of glyph boxes: less than this much (in pixels) of touching is not an overlap.
constexpr float kSlackPixels = 2.0f;

bool Empty(const WorldRect& r) {
  // An inverted rectangle counts as empty too, not just one without width or height.
  return r.xMax <= r.xMin || r.yMax <= r.yMin;
}

std::string Describe(const LayoutAudit::Text& t) {
  std::string text = t.text;
  if (text.size() > 40) text = text.substr(0, 40) + "...";
  return "\"" + text + "\" (" + t.path + ")";
}

// Opacity down the tree, as drawing multiplies it.
float Opacity(const GameObject& object) {
  float a = 1.0f;
  // Starts at the object itself; parents without a Drawable leave the product as it is.
  for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
    if (const auto* d = o->GetComponent<Drawable>()) a *= d->alpha;
  }
  return a;
}

}  // namespace

// Walks the tree with its own stack and repeats the placement of Label::Draw in world units, where
// y grows upward. Changes to alignment, wrapping or shrinking in Draw must be made here as well,
// or the audit judges rectangles that are not on the screen.
std::vector<LayoutAudit::Text> LayoutAudit::Collect(GameObject& scope) const {
  std::vector<Text> out;
  std::vector<GameObject*> stack{&scope};
  while (!stack.empty()) {
    GameObject* object = stack.back();
    stack.pop_back();
    // Skipping here drops the whole subtree, as the children are not pushed yet.
    if (!object->activeInHierarchy()) continue;
    const auto& children = object->children();
    // Pushed in reverse so that the first child is popped first and the texts come out in tree
    // order.
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    auto* label = object->GetComponent<Label>();
    if (label == nullptr || !label->enabled() || label->color.a <= 0.0f) continue;
    if (label->text().empty() || Opacity(*object) <= 0.01f) continue;
    Text t;
    t.label = label;
    t.text = label->text();
    // The scope's own name is left out, so a label on the scope itself has an empty path.
    for (const GameObject* o = object; o != nullptr && o != &scope; o = o->parent()) {
      t.path = o->name() + (t.path.empty() ? "" : "/" + t.path);
    }
    const WorldRect box = label->worldRect();
    const float scale = std::fabs(object->lossyScale().y);
    // Nothing is visible at this scale, and the next line divides by it.
    if (scale <= 0.0f) continue;
    // PreferredSize works in unscaled units: a box 200 wide at scale 0.5 asks for a width of 400,
    // and the answer is multiplied by 0.5 afterwards.
    Vec2 size = label->PreferredSize(label->wrap ? box.width() / scale : 0.0f);
    size = {size.x * scale, size.y * scale};
    float shrink = 1.0f;
    if (label->shrinkToFit && box.width() > 0 && size.x > box.width()) {
      shrink = box.width() / size.x;
    }
    size = {size.x * shrink, size.y * shrink};
    float x = box.xMin;
    if (label->align == HAlign::Center) x = box.xMin + (box.width() - size.x) * 0.5f;
    if (label->align == HAlign::Right) x = box.xMax - size.x;
    float top = box.yMax;
    if (label->valign == VAlign::Middle) top = box.yMax - (box.height() - size.y) * 0.5f;
    // With y growing upward, the top edge of bottom-aligned text lies one text height above the
    // box's lower edge.
    if (label->valign == VAlign::Bottom) top = box.yMin + size.y;
    t.drawn = {x, top - size.y, x + size.x, top};
    // Shrinking counts against legibility: font size 20 at scale 1, shrunk by half at 0.5 pixels
    // per unit, gives 5 pixels, below kMinPixels.
    t.pixelHeight = label->fontSize * scale * shrink * ppu_;
    t.visible = t.drawn;
    // Goes on past the scope up to the root, because a clipping parent above the scope cuts the
    // text as well.
    for (const GameObject* o = object->parent(); o != nullptr; o = o->parent()) {
      WorldRect clip;
      const auto* d = o->GetComponent<Drawable>();
      if (d != nullptr && d->ClipRect(clip)) t.visible = t.visible.Intersect(clip);
    }
    if (Empty(t.visible)) continue;
    out.push_back(std::move(t));
  }
  return out;
}

// One text can bring several faults, but leaving the window hides a side cut, since the two share
// one if-else chain. Faults follow the order of `texts`.
std::vector<std::string> LayoutAudit::Check(const std::vector<Text>& texts,
                                            const std::vector<Cover>& covers) const {
  std::vector<std::string> faults;
  // Turns the pixel slack into world units: at 2 pixels per unit it is 1 unit. The lower bound
  // avoids dividing by zero.
  const float slack = kSlackPixels / std::max(ppu_, 1e-3f);
  auto overlaps = [slack](const WorldRect& a, const WorldRect& b) {
    const WorldRect i = a.Intersect(b);
    // Both sides must exceed the slack, so two boxes that merely share a long edge do not overlap.
    return i.width() > slack && i.height() > slack;
  };
  // A line's box holds room above and below the letters: two lines may share that room.
  auto body = [this](const Text& t) {
    // Taken from the height of one line, not of the whole block: at 20 pixels and 1 pixel per
    // unit, 3 units go from the top and 3 from the bottom.
    const float pad = 0.15f * t.pixelHeight / std::max(ppu_, 1e-3f);
    WorldRect r = t.visible;
    r.yMin += pad;
    r.yMax -= pad;
    return r;
  };
  auto letters = [slack](const WorldRect& a, const WorldRect& b) {
    const WorldRect i = a.Intersect(b);
    return i.width() > slack && i.height() > slack;
  };
  char figure[32];
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Text& t = texts[i];
    if (t.pixelHeight < kMinPixels) {
      std::snprintf(figure, sizeof figure, "%.1f", static_cast<double>(t.pixelHeight));
      faults.push_back(Describe(t) + " is " + figure + " px high, too small to read");
    }
    const WorldRect inside = t.drawn.Intersect(window_);
    // Compares `drawn`, not `visible`, so text beyond the window is reported even where a parent
    // clips it.
    if (t.drawn.width() - inside.width() > slack || t.drawn.height() - inside.height() > slack) {
      faults.push_back(Describe(t) + " runs out of the window");
    } else if (t.drawn.width() - t.visible.width() > slack) {
      // A row half scrolled out of a list is cut at the top or bottom; cut at a side, never.
      faults.push_back(Describe(t) + " is cut at the side of its list");
    }
    for (const Cover& c : covers) {
      if (overlaps(t.visible, c.rect)) faults.push_back(Describe(t) + " is under the " + c.name);
    }
    // Starts after i, so each pair is reported once and no text is compared with itself.
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      if (letters(body(t), body(texts[j]))) {
        faults.push_back(Describe(t) + " overlaps " + Describe(texts[j]));
      }
    }
  }
  return faults;
}

}  // namespace host
