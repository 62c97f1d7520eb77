// Interface root sizing.
#include "host/ui/UIRoot.hpp"

#include <algorithm>

#include "host/physics/Camera.hpp"
#include "host/physics/Screen.hpp"

namespace host {

// Creates a camera that draws only the interface layer, then sizes root and camera together so
// that the view height equals the root height.
void UIRoot::Awake() {
  gameObject().layer = kUILayer;
  camera_ = gameObject().AddComponent<Camera>();
  camera_->cullingMask = 1u << kUILayer;
  camera_->depth = cameraDepth;
  Fit();
}

float UIRoot::unitsPerPixel() const {
  const float w = static_cast<float>(Screen::width());
  const float h = static_cast<float>(Screen::height());
  // The tighter axis decides: at 1920 x 1080 the scale is min(3.56, 1.125), so the root becomes
  // about 1707 x 960 units.
  const float scale = std::min(w / referenceSize.x, h / referenceSize.y);
  return scale > 0.0f ? 1.0f / scale : 1.0f;
}

void UIRoot::Fit() {
  const float k = unitsPerPixel();
  size = {static_cast<float>(Screen::width()) * k, static_cast<float>(Screen::height()) * k};
  pivot = {0.5f, 0.5f};
  if (camera_ != nullptr) {
    camera_->orthographicSize = size.y * 0.5f;
    camera_->depth = cameraDepth;
  }
}

}  // namespace host
