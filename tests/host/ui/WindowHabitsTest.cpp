// The first window's size, a remembered window brought back onto the screen, and the full
// screen keys on a real (offscreen-driver) window with the settings they leave behind.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/core/Settings.hpp"
#include "host/input/Input.hpp"
#include "host/render/Renderer.hpp"
#include "host/ui/WindowHabits.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using host::WindowPlace;

struct FirstCase {
  WindowPlace usable;
  WindowPlace expected;
};

TEST(WindowPlaceTest, FirstWindowFitsTheUsableHeightAtNineBySixteen) {
  const FirstCase cases[] = {
      // A 1366x768 laptop less a 40-point panel: 90 % of 728 high, its title bar on screen.
      {{0, 40, 1366, 728}, {499, 76, 368, 655}},
      {{0, 0, 1920, 1080}, {687, 54, 546, 972}},
      // A portrait monitor narrower than 9:16 of 90 % of its height: the width decides.
      {{0, 0, 600, 1920}, {30, 480, 540, 960}},
      // A second monitor to the right keeps its own origin.
      {{1920, 0, 2560, 1440}, {2835, 72, 729, 1296}},
      // Tiny screens still get the smallest window the game allows.
      {{0, 0, 200, 300}, {-35, -30, 270, 360}},
  };
  for (const auto& c : cases) {
    const WindowPlace got = host::FirstWindowPlace(c.usable);
    EXPECT_EQ(got.width, c.expected.width) << c.usable.width << "x" << c.usable.height;
    EXPECT_EQ(got.height, c.expected.height) << c.usable.width << "x" << c.usable.height;
    EXPECT_EQ(got.x, c.expected.x) << c.usable.width << "x" << c.usable.height;
    EXPECT_EQ(got.y, c.expected.y) << c.usable.width << "x" << c.usable.height;
  }
}

TEST(WindowPlaceTest, RememberedWindowIsBroughtBackOntoTheUsableArea) {
  const WindowPlace usable{0, 40, 1366, 728};
  const FirstCase cases[] = {
      // Fits: kept as it was.
      {{100, 60, 540, 700}, {100, 60, 540, 700}},
      // Taller than the screen (remembered on a bigger monitor): as tall as the usable area.
      {{100, 60, 540, 960}, {100, 40, 540, 728}},
      // Left on an unplugged monitor to the right: moved back to the right edge.
      {{3000, 200, 540, 500}, {826, 200, 540, 500}},
      // Above the panel, so the title bar could not be grabbed.
      {{10, -300, 400, 500}, {10, 40, 400, 500}},
      // Below the smallest window: grown to it.
      {{0, 40, 100, 100}, {0, 40, 270, 360}},
      // No size: the first window's.
      {{5, 5, 0, 0}, host::FirstWindowPlace(usable)},
  };
  for (const auto& c : cases) {
    const WindowPlace got = host::FitWindowPlace(c.usable, usable);
    EXPECT_EQ(got.x, c.expected.x) << c.usable.x << "," << c.usable.y;
    EXPECT_EQ(got.y, c.expected.y) << c.usable.x << "," << c.usable.y;
    EXPECT_EQ(got.width, c.expected.width) << c.usable.x << "," << c.usable.y;
    EXPECT_EQ(got.height, c.expected.height) << c.usable.x << "," << c.usable.y;
  }
}

class WindowHabitsTest : public testing_support::HostTest {
 protected:
  void SetUp() override {
    // The offscreen video driver makes a real SDL window without a display.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    HostTest::SetUp();
    host::Input::Install(engine());
  }
  host::RenderDevice& Open(const host::WindowOptions& options) {
    host::Renderer& renderer = host::Renderer::Instance();
    EXPECT_EQ(renderer.OpenWindow(options), "");
    renderer.Install(engine());
    host::WindowHabits::Install(engine(), *renderer.device());
    return *renderer.device();
  }
  void Press(int scancode, bool down) {
    host::Input::InjectCode(scancode, down);
    Frames(1);
  }
};

TEST_F(WindowHabitsTest, F11AndAltEnterToggleFullScreenAndTheChoiceIsRemembered) {
  host::WindowOptions options;
  options.width = 500;
  options.height = 700;
  host::RenderDevice& device = Open(options);
  ASSERT_TRUE(device.IsWindow());
  ASSERT_FALSE(device.IsFullscreen());
  host::WindowHabits::Remember(device);
  const auto before = host::WindowHabits::Remembered();
  ASSERT_TRUE(before.has_value());
  EXPECT_EQ(before->width, 500);
  EXPECT_EQ(before->height, 700);

  Press(68 /* F11 */, true);
  Press(68, false);
  EXPECT_TRUE(device.IsFullscreen());
  EXPECT_TRUE(host::WindowHabits::RememberedFullscreen());
  // Full screen keeps the window's own place for the way back.
  EXPECT_EQ(host::WindowHabits::Remembered()->width, 500);

  // Enter alone is a menu key, not a full screen toggle.
  Press(40 /* Return */, true);
  Press(40, false);
  EXPECT_TRUE(device.IsFullscreen());

  Press(226 /* left Alt */, true);
  Press(40, true);
  Press(40, false);
  Press(226, false);
  EXPECT_FALSE(device.IsFullscreen());
  EXPECT_FALSE(host::WindowHabits::RememberedFullscreen());

  // A restart reads the same choice back from the settings file.
  ASSERT_TRUE(host::Settings::Save());
  host::Settings::Unload();
  EXPECT_FALSE(host::WindowHabits::RememberedFullscreen());
  EXPECT_EQ(host::WindowHabits::Remembered()->height, 700);
}

TEST_F(WindowHabitsTest, ARememberedPlaceOpensTheWindowThere) {
  host::WindowOptions options;
  options.place = WindowPlace{20, 30, 400, 600};
  host::RenderDevice& device = Open(options);
  const auto place = device.Place();
  ASSERT_TRUE(place.has_value());
  EXPECT_EQ(place->width, 400);
  EXPECT_EQ(place->height, 600);
}

TEST_F(WindowHabitsTest, WithoutASizeTheFirstWindowFitsTheScreen) {
  host::WindowOptions options;
  options.width = 0;
  options.height = 0;
  host::RenderDevice& device = Open(options);
  const auto place = device.Place();
  ASSERT_TRUE(place.has_value());
  // 9:16 within a point of rounding.
  EXPECT_NEAR(place->width * 16.0 / place->height, 9.0, 0.05);
  EXPECT_GE(place->height, 360);
}

}  // namespace
