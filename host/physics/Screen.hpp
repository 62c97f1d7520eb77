// Size of the drawing surface in pixels; cameras and touches are measured against it.
#pragma once

namespace host {

// Screen coordinates are pixels with the origin at the top-left corner, y growing downwards,
// the way touches arrive. The renderer sets the size when the window opens or changes.
namespace Screen {
int width();
int height();
void SetSize(int width, int height);
// Pixels per window point (2 on a high-density display), for converting window coordinates.
float pixelDensity();
void SetPixelDensity(float density);
// Back to the portrait default (540 x 960).
void Reset();
}  // namespace Screen

}  // namespace host
