// Award row: fade, icon count and layout.
#include "gameplay/RecordView.hpp"

#include "host/core/Engine.hpp"

void RecordView::SetVisible(bool visible, float fadeDuration) {
  if (widget == nullptr) widget = gameObject().GetComponent<host::Drawable>();
  const float target = visible ? 1.0f : 0.0f;
  fade_.Kill();
  if (fadeDuration <= 0.0f) {
    if (widget != nullptr) widget->alpha = target;
    gameObject().SetActive(visible);
    return;
  }
  if (visible) gameObject().SetActive(true);
  host::Drawable* w = widget;
  host::GameObject* row = &gameObject();
  if (w == nullptr) {
    gameObject().SetActive(visible);
    return;
  }
  fade_ = host::Tweens()
              .Alpha([w] { return w->alpha; }, [w](float a) { w->alpha = a; }, target, fadeDuration)
              .OnComplete([row, visible] { row->SetActive(visible); })
              .SetLink(row);
}

void RecordView::ShowNumRecord(int num, bool hideInactive) {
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
    StartCoroutine(RefreshNextFrame());
  } else {
    RefreshView();
  }
}

host::Routine RecordView::RefreshNextFrame() {
  co_await host::NextFrame{};
  RefreshView();
}

void RecordView::RefreshView() {
  int shown = 0;
  for (auto* icon : recordItem) {
    if (icon->gameObject().activeSelf()) ++shown;
  }
  float x = -iconSpacing * static_cast<float>(shown - 1) / 2.0f;
  for (auto* icon : recordItem) {
    if (!icon->gameObject().activeSelf()) continue;
    icon->gameObject().localPosition.x = x;
    x += iconSpacing;
  }
}
