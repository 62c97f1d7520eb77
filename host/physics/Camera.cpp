// Orthographic camera conversions and the list of enabled cameras.
#include "host/physics/Camera.hpp"

#include <algorithm>
#include <cstddef>

#include "host/core/GameObject.hpp"
#include "host/physics/Screen.hpp"

namespace host {

// Converts between screen pixels and world units, and keeps the enabled cameras in one shared
// list. OnEnable and OnDisable edit that list, and allCameras sorts it in place by depth, so main
// and drawing code see the current order.
std::vector<Camera*>& Camera::Registry() {
  static std::vector<Camera*> cameras;
  return cameras;
}

float Camera::aspect() const {
  return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

float Camera::PixelsPerUnit() const {
  // The floor avoids dividing by zero or a negative size. With a height of 960 and size 5, one
  // unit is 480 / 5 = 96 pixels.
  const float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
  return static_cast<float>(Screen::height()) * 0.5f / size;
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  const Vec3 eye = gameObject().position();
  const float ppu = PixelsPerUnit();
  const float cx = static_cast<float>(Screen::width()) * 0.5f;
  const float cy = static_cast<float>(Screen::height()) * 0.5f;
  // Y is subtracted because screen y grows downwards and world y upwards; WorldToScreenPoint does
  // the exact inverse.
  return {eye.x + (screen.x - cx) / ppu, eye.y - (screen.y - cy) / ppu, screen.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Vec3 eye = gameObject().position();
  const float ppu = PixelsPerUnit();
  const float cx = static_cast<float>(Screen::width()) * 0.5f;
  const float cy = static_cast<float>(Screen::height()) * 0.5f;
  return {cx + (world.x - eye.x) * ppu, cy - (world.y - eye.y) * ppu, world.z};
}

// The list arrives sorted, so both the tagged match and the fallback are the ones with the lowest
// depth.
Camera* Camera::main() {
  Camera* first = nullptr;
  for (Camera* c : allCameras()) {
    if (c->gameObject().tag == "MainCamera") return c;
    if (first == nullptr) first = c;
  }
  return first;
}

const std::vector<Camera*>& Camera::allCameras() {
  // Insertion sort: stable, allocation-free, and the list is a handful long. Depths may change
  // at any time, so the order is checked on every call.
  auto& cameras = Registry();
  for (std::size_t i = 1; i < cameras.size(); ++i) {
    Camera* c = cameras[i];
    std::size_t j = i;
    // The strict comparison leaves equal depths in their existing order.
    for (; j > 0 && cameras[j - 1]->depth > c->depth; --j) cameras[j] = cameras[j - 1];
    cameras[j] = c;
  }
  return cameras;
}

void Camera::OnEnable() {
  Registry().push_back(this);
}

void Camera::OnDisable() {
  auto& cameras = Registry();
  cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
}

}  // namespace host
