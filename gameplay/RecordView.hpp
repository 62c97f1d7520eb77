// A row of award icons (stars or crowns) that fades in and out.
#pragma once

#include <vector>

#include "gameplay/PlainTween.hpp"
#include "host/core/Component.hpp"
#include "host/render/SpriteRenderer.hpp"

class RecordView : public host::Component {
 public:
  // Icons in row order; an icon "switched on" is drawn lit, off is drawn dim.
  std::vector<host::SpriteRenderer*> recordItem;
  host::Drawable* widget = nullptr;  // the row's own drawable (its alpha fades the row)
  float iconSpacing = 130.0f;
  host::Color onColor{1.0f, 0.85f, 0.2f, 1.0f};
  host::Color offColor{1.0f, 1.0f, 1.0f, 0.25f};

  void SetVisible(bool visible, float fadeDuration);
  void ShowNumRecord(int num, bool hideInactive);
  // Lays the shown icons out centred on the row (a frame after a change).
  void RefreshView();

  // The fade and the delayed layout, stepped here so showing an award allocates nothing.
  void Update() override;

 private:
  PlainTween fade_;
  bool fadeTarget_ = false;
  long refreshAfterFrame_ = -1;
};
