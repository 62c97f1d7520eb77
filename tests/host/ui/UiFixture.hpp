// Shared set-up for interface tests: an engine with input and the interface installed, a root
// sized for a chosen screen, and helpers that tap and drag through injected touches.
#pragma once

#include "host/core/GameObject.hpp"
#include "host/input/Input.hpp"
#include "host/physics/Camera.hpp"
#include "host/physics/Screen.hpp"
#include "host/ui/UIRoot.hpp"
#include "host/ui/UISystem.hpp"
#include "tests/support/HostTest.hpp"

namespace ui_testing {

class UiTest : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host::Screen::SetSize(540, 960);
    host::Input::Install(engine());
    host::UISystem::Install(engine());
    rootObject = world().CreateObject("UI Root");
    root = rootObject->AddComponent<host::UIRoot>();
  }
  void TearDown() override {
    host::Screen::Reset();
    HostTest::TearDown();
  }
  // Screen pixel of an interface point (540 x 960 screen: one unit per pixel, origin centre).
  host::Vec2 ScreenOf(host::Vec2 ui) const {
    const host::Vec3 s = root->camera()->WorldToScreenPoint({ui.x, ui.y, 0});
    return {s.x, s.y};
  }
  void Tap(host::Vec2 ui, int finger = 0) {
    host::Input::InjectTouchBegin(finger, ScreenOf(ui));
    Frames(1);
    host::Input::InjectTouchEnd(finger, ScreenOf(ui));
    Frames(1);
  }
  void Drag(host::Vec2 from, host::Vec2 to, int steps = 5, int finger = 0) {
    host::Input::InjectTouchBegin(finger, ScreenOf(from));
    Frames(1);
    for (int i = 1; i <= steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      host::Input::InjectTouchMove(finger, ScreenOf(from + (to - from) * t));
      Frames(1);
    }
    host::Input::InjectTouchEnd(finger, ScreenOf(to));
    Frames(1);
  }
  host::GameObject* rootObject = nullptr;
  host::UIRoot* root = nullptr;
};

}  // namespace ui_testing
