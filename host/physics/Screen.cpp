// Screen size state shared by cameras, input and the renderer.
#include "host/physics/Screen.hpp"

namespace host::Screen {
namespace {
// Holds the screen size and pixel density as plain globals with no locking, starting from the
// portrait default that Reset restores.
constexpr int kDefaultWidth = 540;
constexpr int kDefaultHeight = 960;
int g_width = kDefaultWidth;
int g_height = kDefaultHeight;
float g_density = 1.0f;
}  // namespace

int width() {
  return g_width;
}
int height() {
  return g_height;
}
void SetSize(int width, int height) {
  // At least 1 pixel each way, because Camera::aspect divides by the height.
  g_width = width > 0 ? width : 1;
  g_height = height > 0 ? height : 1;
}
float pixelDensity() {
  return g_density;
}
void SetPixelDensity(float density) {
  g_density = density > 0.0f ? density : 1.0f;
}
void Reset() {
  g_width = kDefaultWidth;
  g_height = kDefaultHeight;
  g_density = 1.0f;
}

}  // namespace host::Screen
