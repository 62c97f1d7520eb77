// Touches reach the widget drawn on top: draw order, canvases, clipping, handlers up the tree.
#include <gtest/gtest.h>

#include "host/render/Drawable.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "tests/host/ui/UiFixture.hpp"

namespace {

using host::Button;
using host::UISprite;
using host::Vec2;
using host::ui::Create;
using ui_testing::UiTest;

// Asks Raycast directly through HitAt, or injects touches and runs frames, to pin down which
// widget owns a point and which Button then reacts. Panel places a sprite by its centre relative
// to its parent, in interface units with the origin mid-screen, and HitAt turns such a point into
// pixels. Raycast returns a widget whether or not it has a handler; the click tests show the
// handler being looked for from that widget upwards.
class HitTestTest : public UiTest {
 protected:
  UISprite* Panel(host::GameObject* parent, const char* name, Vec2 pos, Vec2 size) {
    auto* s = Create<UISprite>(parent, name);
    s->gameObject().localPosition = {pos.x, pos.y, 0};
    s->size = size;
    return s;
  }
  host::Widget* HitAt(Vec2 ui) { return host::UISystem::Instance().Raycast(ScreenOf(ui)); }
};

TEST_F(HitTestTest, TheLastDrawnWidgetUnderTheFingerWins) {
  auto* back = Panel(rootObject, "back", {0, 0}, {200, 200});
  auto* front = Panel(rootObject, "front", {50, 0}, {200, 200});
  // Only back lies at x -80: it spans -100..100 and front spans -50..150, so x 20 is in both.
  EXPECT_EQ(HitAt({-80, 0}), back);
  EXPECT_EQ(HitAt({20, 0}), front);  // later sibling draws over
  back->sortingOrder = 1;            // a higher sorting order draws over tree order
  EXPECT_EQ(HitAt({20, 0}), back);

  // A canvas lifts a whole subtree above the rest, whatever the sorting orders inside.
  auto* popup = Create<host::Widget>(rootObject, "popup");
  popup->gameObject().AddComponent<host::Canvas>()->sortingOrder = 200;
  auto* inPopup = Panel(&popup->gameObject(), "inPopup", {0, 0}, {40, 40});
  EXPECT_EQ(HitAt({0, 0}), inPopup);
  popup->gameObject().SetActive(false);
  EXPECT_EQ(HitAt({0, 0}), back);
  EXPECT_EQ(HitAt({400, 0}), nullptr);
}

TEST_F(HitTestTest, LabelsLetTouchesThroughAndClippedChildrenAreOnlyHitInsideTheClip) {
  auto* button = Panel(rootObject, "button", {0, 0}, {200, 100});
  // The label covers its parent fully and is its child, so getting the parent back means the label
  // was passed over.
  auto* label = Create<host::Label>(&button->gameObject(), "caption");
  label->size = {200, 100};
  EXPECT_EQ(HitAt({0, 0}), button);

  struct Clipper : host::Widget {
    bool ClipRect(host::WorldRect& out) const override {
      out = worldRect();
      return true;
    }
  };
  auto* view = Create<Clipper>(rootObject, "view");
  view->gameObject().localPosition = {0, 300, 0};
  view->size = {100, 100};                                              // y 250..350
  auto* row = Panel(&view->gameObject(), "row", {0, -60}, {100, 100});  // y 190..290
  // The row's centre is at 300 - 60 = 240, so only 250..290 of it lies within the view. At 260 the
  // view is under the point too, and the child wins.
  EXPECT_EQ(HitAt({0, 260}), row);
  EXPECT_EQ(HitAt({0, 200}), nullptr);  // the row is there, but clipped away
}

TEST_F(HitTestTest, TapsClickTheHandlerOfTheWidgetOrItsAncestors) {
  auto* panel = Panel(rootObject, "panel", {0, 0}, {300, 120});
  // The Button sits on the panel alone, so a touch on the icon has to climb one level to find it.
  auto* button = panel->gameObject().AddComponent<Button>();
  auto* icon = Panel(&panel->gameObject(), "icon", {-100, 0}, {40, 40});
  int clicks = 0;
  button->onClick.Add([&] { ++clicks; });

  Tap({-100, 0});  // on the icon: its parent's button answers
  EXPECT_EQ(clicks, 1);
  Tap({100, 0});
  EXPECT_EQ(clicks, 2);

  // Pressed inside, released outside: no click; the button springs back.
  host::Input::InjectTouchBegin(0, ScreenOf({0, 0}));
  Frames(1);
  EXPECT_TRUE(button->pressed());
  EXPECT_LT(panel->gameObject().localScale.x, 1.0f);
  // The panel reaches up to y 60, so a release at 300 is outside it.
  host::Input::InjectTouchEnd(0, ScreenOf({0, 300}));
  Frames(2);
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(button->pressed());
  EXPECT_FLOAT_EQ(panel->gameObject().localScale.x, 1.0f);

  button->interactable = false;
  Tap({0, 0});
  EXPECT_EQ(clicks, 2);
  (void)icon;
}

TEST_F(HitTestTest, AModalBackdropWithoutHandlerSwallowsTouches) {
  auto* panel = Panel(rootObject, "panel", {0, 0}, {300, 120});
  int clicks = 0;
  panel->gameObject().AddComponent<Button>()->onClick.Add([&] { ++clicks; });
  // The shade covers the whole screen and is the panel's sibling, so the search up from it does
  // not pass the panel's button.
  auto* shade = Panel(rootObject, "shade", {0, 0}, {540, 960});
  Tap({0, 0});
  EXPECT_EQ(clicks, 0);
  shade->raycastTarget = false;
  Tap({0, 0});
  EXPECT_EQ(clicks, 1);
}

TEST_F(HitTestTest, AButtonDestroyedByItsOwnClickIsNotTouchedAgain) {
  auto* panel = Panel(rootObject, "panel", {0, 0}, {300, 120});
  auto* button = panel->gameObject().AddComponent<Button>();
  int clicks = 0;
  button->onClick.Add([&] {
    ++clicks;
    world().Destroy(&panel->gameObject());
  });
  host::Input::InjectTouchBegin(0, ScreenOf({0, 0}));
  Frames(1);
  // The frame above has already handled the press, so the release comes for a destroyed button; a
  // count of 0 shows its handler is not run.
  world().Destroy(&panel->gameObject());  // gone while the finger is down
  Frames(1);
  host::Input::InjectTouchEnd(0, ScreenOf({0, 0}));
  Frames(2);
  EXPECT_EQ(clicks, 0);
}

}  // namespace
