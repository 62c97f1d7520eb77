// Desktop habits of the interface: wheel scrolling with a glide, bringing a span into view,
// keyboard focus over controls, and the built-in texts behind the localisation table.
#include <gtest/gtest.h>

#include "host/input/Input.hpp"
#include "host/physics/Screen.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/KeyboardNavigator.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/ScrollView.hpp"
#include "host/ui/TextInput.hpp"
#include "host/ui/UIRoot.hpp"
#include "host/ui/UISystem.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using testing_support::HostTest;

// Drives a scroll view, a keyboard navigator and the localisation table on a 540 x 960 screen. The
// wheel and key tests inject input and then run frames before they look at the result;
// ScrollToShow and Get are checked straight after the call. SetUp has to call the base first,
// since engine() and world() are used right after it. TearDown resets the screen size, which is
// set through a static call and not held by the fixture.
class MenuHabitsTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host::Screen::SetSize(540, 960);
    host::Input::Install(engine());
    host::UISystem::Install(engine());
    root = world().CreateObject("UI Root");
    root->AddComponent<host::UIRoot>();
  }
  void TearDown() override {
    host::Screen::Reset();
    HostTest::TearDown();
  }
  host::GameObject* root = nullptr;
};

TEST_F(MenuHabitsTest, TheWheelGlidesTheListAndStopsAtItsEnd) {
  auto* view = host::ui::Create<host::ScrollView>(root, "View");
  view->size = {400, 400};
  view->content = world().CreateObject("Content", &view->gameObject());
  // The largest offset is content minus view, 1000 - 400 = 600.
  view->SetContentLength(1000.0f);
  Frames(1);
  // Turned towards the player: down the list.
  host::UISystem::Instance().InjectWheel({270, 480}, -1.0f);
  Frames(1);
  const float first = view->scrollOffset();
  EXPECT_GT(first, 0.0f);
  Frames(120);
  EXPECT_NEAR(view->scrollOffset(), view->wheelStep, 5.0f) << "one notch glides one step";
  host::UISystem::Instance().InjectWheel({270, 480}, -20.0f);
  Frames(240);
  EXPECT_FLOAT_EQ(view->scrollOffset(), 600.0f) << "held at the end of the content";
  // Outside the view the wheel does nothing.
  host::UISystem::Instance().InjectWheel({5, 5}, 3.0f);
  // The view covers pixels 70..470 by 280..680, so (5, 5) misses it. The turn is upwards on
  // purpose: a downward one would be held at 600 even if it counted.
  Frames(60);
  EXPECT_FLOAT_EQ(view->scrollOffset(), 600.0f);
}

TEST_F(MenuHabitsTest, ScrollToShowMovesTheLeastDistance) {
  auto* view = host::ui::Create<host::ScrollView>(root, "View");
  view->size = {400, 300};
  view->SetContentLength(3000.0f);
  struct Case {
    float from;
    float to;
    float start;
    float offset;
  };
  // With a 300-unit view, 500..600 seen from 0 needs 600 - 300 = 300, and 50..150 seen from 400
  // needs 50. The end of the content, at 3000 - 300 = 2700, does not come into play.
  const Case cases[] = {{100, 200, 0, 0},        // already in view
                        {500, 600, 0, 300},      // below: its bottom at the view's bottom
                        {50, 150, 400, 50},      // above: its top at the view's top
                        {1000, 1500, 0, 1000}};  // taller than the view: its top
  for (const Case& c : cases) {
    view->SetScrollOffset(c.start);
    view->ScrollToShow(c.from, c.to);
    EXPECT_FLOAT_EQ(view->scrollOffset(), c.offset) << c.from;
  }
}

TEST_F(MenuHabitsTest, ArrowsSkipHiddenControlsAndEnterPressesTheFocusedOne) {
  auto* nav = root->AddComponent<host::KeyboardNavigator>();
  int pressed[3] = {};
  for (int i = 0; i < 3; ++i) {
    auto* w = host::ui::Create<host::Widget>(root, "B" + std::to_string(i));
    auto* b = w->gameObject().AddComponent<host::Button>();
    // The index is captured by value so that each button counts in its own slot; a reference to
    // the loop variable would dangle.
    b->onClick.Add([&pressed, i] { ++pressed[i]; });
    nav->items.push_back(&w->gameObject());
  }
  nav->items[1]->SetActive(false);
  // Press and release each get a frame of their own, so the next call counts as a new press.
  auto key = [this](host::Key k) {
    host::Input::InjectKey(k, true);
    Frames(1);
    host::Input::InjectKey(k, false);
    Frames(1);
  };
  key(host::Key::Down);
  EXPECT_EQ(nav->focused(), 0);
  key(host::Key::Down);
  EXPECT_EQ(nav->focused(), 2) << "the hidden control is skipped";
  key(host::Key::Down);
  EXPECT_EQ(nav->focused(), 2) << "the last stays focused";
  key(host::Key::Return);
  EXPECT_EQ(pressed[2], 1);
  // Up from item 2 skips the hidden item 1 as well, so Space presses item 0.
  key(host::Key::Up);
  key(host::Key::Space);
  EXPECT_EQ(pressed[0], 1);
  nav->hasKeys = [] { return false; };
  // Item 0 still has the focus, so Return would raise its count to 2 if hasKeys were ignored.
  key(host::Key::Return);
  EXPECT_EQ(pressed[0], 1) << "no keys while another scene is on top";
}

// The ring marks the focused control, but not a text box being typed in: its caret shows the
// focus, and the ring would lie over the text.
TEST_F(MenuHabitsTest, TheFocusRingStepsAsideWhileItsTextBoxIsTypedIn) {
  auto* nav = root->AddComponent<host::KeyboardNavigator>();
  auto* field = host::ui::Create<host::TextInput>(root, "Field");
  field->size = {300, 60};
  auto* other = host::ui::Create<host::Widget>(root, "Other");
  other->gameObject().AddComponent<host::Button>();
  nav->items = {&field->gameObject(), &other->gameObject()};
  host::GameObject* ring = root->FindChild("FocusRing");
  ASSERT_NE(ring, nullptr);
  host::Input::InjectKey(host::Key::Down, true);
  Frames(1);
  host::Input::InjectKey(host::Key::Down, false);
  Frames(1);
  ASSERT_EQ(nav->focused(), 0);
  EXPECT_TRUE(ring->activeSelf()) << "the focused box is marked";
  field->Focus();
  Frames(1);
  EXPECT_FALSE(ring->activeSelf()) << "typing: the caret shows the focus";
  field->Blur();
  Frames(1);
  EXPECT_TRUE(ring->activeSelf());
}

TEST_F(MenuHabitsTest, BuiltInTextsStandBehindTheLoadedTable) {
  host::Localization& loc = host::Localization::Instance();
  ASSERT_EQ(loc.LoadCSV("KEY,English,Japanese\nhello,Hello,Konnichiwa\n"), "");
  ASSERT_EQ(loc.LoadFallbackCSV("KEY,English,Japanese,Russian\nhello,Hi,Yo,Privet\n"
                                "bye,Bye,Sayonara,Poka\nonly,Only,,\n"),
            "");
  EXPECT_EQ(loc.Get("hello"), "Hello") << "the loaded table wins";
  EXPECT_EQ(loc.Get("bye"), "Bye");
  EXPECT_TRUE(loc.Exists("bye"));
  ASSERT_TRUE(loc.SetLanguage("Japanese"));
  EXPECT_EQ(loc.Get("bye"), "Sayonara");
  EXPECT_EQ(loc.Get("only"), "Only") << "an empty cell falls back to the first language";
  EXPECT_EQ(loc.language(), "Japanese") << "loading the fallback keeps the language";
  EXPECT_NE(loc.LoadFallbackCSV("nothing here"), "");
  EXPECT_EQ(loc.Get("bye"), "Sayonara") << "a refused fallback keeps the one in use";
  // A second library's texts join the first's, matched by language name in any order.
  ASSERT_EQ(loc.LoadFallbackCSV("KEY,Japanese,English\nmore,Motto,More\nbye,Jaa,See you\n"), "");
  EXPECT_EQ(loc.Get("more"), "Motto");
  EXPECT_EQ(loc.Get("bye"), "Jaa") << "a key given again takes the later texts";
  EXPECT_EQ(loc.Get("only"), "Only") << "the first library's keys stay";
  ASSERT_TRUE(loc.SetLanguage("English"));
  EXPECT_EQ(loc.Get("more"), "More");
}

}  // namespace
