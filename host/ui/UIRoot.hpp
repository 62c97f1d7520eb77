// The top of an interface tree: sizes itself to the window and carries the interface camera.
#pragma once

#include "host/ui/Widget.hpp"

namespace host {

class Camera;

// The reference screen is 540 x 960 units. The root keeps the whole reference area visible and
// grows along the longer side, so a wide window gets a wider root (anchored widgets spread out)
// and a tall one a taller root; one unit is the same number of pixels both ways.
class UIRoot : public Widget {
 public:
  Vec2 referenceSize{540.0f, 960.0f};
  int cameraDepth = 100;

  // Recomputes the size and the camera for the current Screen.
  void Fit();
  Camera* camera() const { return camera_; }
  // Interface units per screen pixel.
  float unitsPerPixel() const;

  void Awake() override;

 private:
  Camera* camera_ = nullptr;
};

}  // namespace host
