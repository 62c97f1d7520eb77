// Award row: fade, icon count and layout.
#include "gameplay/RecordView.hpp"

#include "host/core/Engine.hpp"

// Shows or hides an icon row and centres its active icons. SetVisible sets up the fade that Update
// steps; ShowNumRecord lights the first icons and, on an active row, leaves the layout to a later
// Update.
void RecordView::SetVisible(bool visible, float fadeDuration) {
  if (widget == nullptr) widget = gameObject().GetComponent<host::Drawable>();
  const float target = visible ? 1.0f : 0.0f;
  fade_.Stop();
  if (fadeDuration <= 0.0f) {
    if (widget != nullptr) widget->alpha = target;
    gameObject().SetActive(visible);
    return;
  }
  // Switched on before the activeInHierarchy check below, which would otherwise skip the fade in.
  if (visible) gameObject().SetActive(true);
  if (widget == nullptr) {
    gameObject().SetActive(visible);
    return;
  }
  // A row that is not active cannot fade out: it is hidden already.
  if (!gameObject().activeInHierarchy()) {
    widget->alpha = target;
    gameObject().SetActive(visible);
    return;
  }
  // The row stays active while it fades out; Update switches it off only at the end.
  fadeTarget_ = visible;
  fade_.Start(widget->alpha, target, fadeDuration);
}

void RecordView::Update() {
  if (fade_.active && widget != nullptr) {
    bool done = false;
    widget->alpha = fade_.Step(host::Time::deltaTime(), &done);
    if (done) gameObject().SetActive(fadeTarget_);
  }
  // -1 means no layout is pending; the strict comparison holds it back until a later frame.
  if (refreshAfterFrame_ >= 0 && host::Time::frameCount() > refreshAfterFrame_) {
    refreshAfterFrame_ = -1;
    RefreshView();
  }
}

void RecordView::ShowNumRecord(int num, bool hideInactive) {
  // A count beyond the row changes nothing; zero or less dims every icon.
  if (num > static_cast<int>(recordItem.size())) return;
  for (int i = 0; i < static_cast<int>(recordItem.size()); ++i) {
    host::SpriteRenderer* icon = recordItem[static_cast<std::size_t>(i)];
    if (i < num) {
      icon->gameObject().SetActive(true);
      icon->color = onColor;
    } else {
      icon->color = offColor;
      if (hideInactive) icon->gameObject().SetActive(false);
    }
  }
  if (gameObject().activeInHierarchy()) {
    refreshAfterFrame_ = host::Time::frameCount();
  } else {
    RefreshView();
  }
}

void RecordView::RefreshView() {
  int shown = 0;
  for (auto* icon : recordItem) {
    if (icon->gameObject().activeSelf()) ++shown;
  }
  // At a spacing of 130, three icons sit at -130, 0 and 130, and two at -65 and 65.
  float x = -iconSpacing * static_cast<float>(shown - 1) / 2.0f;
  for (auto* icon : recordItem) {
    // Hidden icons take no place, so they leave no gap.
    if (!icon->gameObject().activeSelf()) continue;
    icon->gameObject().localPosition.x = x;
    x += iconSpacing;
  }
}
