// Orthographic camera: which layers it sees, its draw order, and screen <-> world conversion.
#pragma once

#include <cstdint>
#include <vector>

#include "host/core/Component.hpp"
#include "host/core/Math.hpp"

namespace host {

// The camera looks down -z from its object's world position; the view is 2 * orthographicSize
// world units high and as wide as the screen's aspect ratio makes it. World y grows upwards,
// screen y downwards (see Screen).
class Camera : public Component {
 public:
  float orthographicSize = 5.0f;
  // Lower depth draws first; later cameras draw over earlier ones.
  int depth = 0;
  // Layers drawn by this camera (bit n = layer n). By default every layer but 5, the interface
  // layer, which the interface camera draws over the game.
  std::uint32_t cullingMask = ~(1u << 5);
  // Whether the camera clears the screen with backgroundColor before drawing.
  bool clearColor = false;
  Color backgroundColor = Color::Black();

  // Width / height of the screen.
  float aspect() const;
  // Half the visible width in world units.
  float HalfWidth() const { return orthographicSize * aspect(); }
  // Screen pixels per world unit.
  float PixelsPerUnit() const;
  // Screen pixels (x, y from the top-left) to a world point; z is kept as given.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // World point to screen pixels; z carries the world z.
  Vec3 WorldToScreenPoint(Vec3 world) const;

  // The enabled camera tagged "MainCamera", else the first enabled one; nullptr when none.
  static Camera* main();
  // Every enabled camera, lowest depth first (stable for equal depths).
  static const std::vector<Camera*>& allCameras();

  void OnEnable() override;
  void OnDisable() override;

 private:
  static std::vector<Camera*>& Registry();
};

}  // namespace host
