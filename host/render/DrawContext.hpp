// What a drawable gets while being drawn: the device, the text cache, the camera and its state.
#pragma once

#include <cstdint>

#include "host/physics/Camera.hpp"
#include "host/render/RenderDevice.hpp"
#include "host/render/TextCache.hpp"

namespace host {

struct DrawContext {
  RenderDevice& device;
  TextCache& text;
  const Camera& camera;
  float alpha = 1.0f;
  std::int64_t frame = 0;

  // World rectangle to screen pixels (y flips).
  ScreenRect ToScreen(const WorldRect& r) const {
    const Vec3 a = camera.WorldToScreenPoint({r.xMin, r.yMax, 0});
    const Vec3 b = camera.WorldToScreenPoint({r.xMax, r.yMin, 0});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
  }
  float PixelsPerUnit() const { return camera.PixelsPerUnit(); }
};

}  // namespace host
