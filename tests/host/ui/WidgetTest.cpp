// Toggles and groups, progress bars, countdowns, text fields, widget tweens, label measuring.
#include <gtest/gtest.h>

#include <functional>

#include "host/ui/Button.hpp"
#include "host/ui/Countdown.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/TextInput.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UITween.hpp"
#include "tests/host/ui/UiFixture.hpp"

namespace {

using host::ui::Create;
using ui_testing::UiTest;

// Builds widgets in code under the fixture's root object, drives them with injected touches, keys
// and text or with a fixed clock step, and reads their public state back. Injected input takes
// effect when a frame runs, so the tests call Frames before they check the result. Taps are given
// in interface units from the screen's centre, so Tap({0, 0}) lands on a widget left at the root's
// origin.
class WidgetTest : public UiTest {};

TEST_F(WidgetTest, TogglesInAGroupAreExclusiveAndTabsStayOn) {
  auto* groupObject = world().CreateObject("tabs", rootObject);
  groupObject->layer = host::kUILayer;
  auto* group = groupObject->AddComponent<host::ToggleGroup>();
  std::vector<host::Toggle*> tabs;
  std::vector<host::GameObject*> marks;
  for (int i = 0; i < 3; ++i) {
    auto* s = Create<host::UISprite>(groupObject, "tab");
    // The tabs stand at x = -150, 0 and 150. At 140 wide they leave gaps of 10, so a tap at the
    // centre hits only the middle one.
    s->gameObject().localPosition = {static_cast<float>(i) * 150.0f - 150.0f, 0, 0};
    s->size = {140, 80};
    auto* mark = world().CreateObject("on", &s->gameObject());
    auto* t = s->gameObject().AddComponent<host::Toggle>();
    t->checkmark = mark;
    t->SetGroup(group);
    tabs.push_back(t);
    marks.push_back(mark);
  }
  int changes = 0;
  // Only the middle tab is counted: its switch to on makes 1, and the second tap, which changes
  // nothing, must not raise the event again.
  tabs[1]->onValueChanged.Add([&](bool) { ++changes; });
  tabs[0]->Set(true);
  Tap({0, 0});  // the middle tab
  EXPECT_FALSE(tabs[0]->isOn());
  EXPECT_TRUE(tabs[1]->isOn());
  EXPECT_TRUE(marks[1]->activeSelf());
  EXPECT_FALSE(marks[0]->activeSelf());
  EXPECT_EQ(group->ActiveToggle(), tabs[1]);
  Tap({0, 0});  // tapping the open tab keeps it open
  EXPECT_TRUE(tabs[1]->isOn());
  EXPECT_EQ(changes, 1);
  // With switching off allowed, the same tap that just left the tab on turns it off, and the group
  // is left with no active toggle.
  group->allowSwitchOff = true;
  Tap({0, 0});
  EXPECT_FALSE(tabs[1]->isOn());
  EXPECT_EQ(group->ActiveToggle(), nullptr);
}

TEST_F(WidgetTest, ProgressBarFillsFromTheLeftWithinBounds) {
  auto* bar = Create<host::ProgressBar>(rootObject, "bar");
  bar->size = {200, 20};
  // A quarter of 200 is 50, and the bar is centred on its object, so the fill starts at -100.
  bar->SetValue(0.25f);
  EXPECT_FLOAT_EQ(bar->FillRect().width(), 50.0f);
  EXPECT_FLOAT_EQ(bar->FillRect().xMin, -100.0f);
  // Values outside 0 to 1 are clamped: 7 becomes 1, and -1 gives an empty fill instead of a
  // negative width.
  bar->SetValue(7.0f);
  EXPECT_FLOAT_EQ(bar->value(), 1.0f);
  bar->SetValue(-1.0f);
  EXPECT_FLOAT_EQ(bar->FillRect().width(), 0.0f);
}

TEST_F(WidgetTest, CountdownShowsTimeLeftAndCallsBackAtZero) {
  EXPECT_EQ(host::Countdown::Format(0), "0:00");
  EXPECT_EQ(host::Countdown::Format(-5), "0:00");
  // Part seconds round up: 59.2 counts as 60 and reads 1:00, so a running countdown does not show
  // 0:00 early.
  EXPECT_EQ(host::Countdown::Format(59.2), "1:00");
  EXPECT_EQ(host::Countdown::Format(61), "1:01");
  EXPECT_EQ(host::Countdown::Format(3600), "1:00:00");
  EXPECT_EQ(host::Countdown::Format(3 * 3600 + 5 * 60 + 7), "3:05:07");

  auto* label = Create<host::Label>(rootObject, "timer");
  auto* countdown = label->gameObject().AddComponent<host::Countdown>();
  int finished = 0;
  countdown->onFinished.Add([&] { ++finished; });
  clock().SetVirtualStep(0.5);
  countdown->Begin(2.0);
  // Begin writes the label at once; no frame has run yet.
  EXPECT_EQ(label->text(), "0:02");
  Frames(3);  // the first frame has no duration: 1 s gone
  EXPECT_EQ(label->text(), "0:01");
  // Two more steps of 0.5 s bring the total to the full 2 s, which ends the countdown and calls
  // back.
  Frames(2);
  EXPECT_EQ(label->text(), "0:00");
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(countdown->running());
  Frames(3);
  EXPECT_EQ(finished, 1);
}

TEST_F(WidgetTest, TextFieldTakesTypedTextWhenFocused) {
  auto* field = Create<host::TextInput>(rootObject, "field");
  field->size = {300, 60};
  // The limit counts characters, not bytes: the five kept below take six bytes, and the sixth
  // character is dropped.
  field->maxLength = 5;
  std::string submitted;
  field->onSubmit.Add([&](const std::string& v) { submitted = v; });

  // Text that arrives without focus is lost, not held back: it does not turn up once the field is
  // tapped.
  host::Input::InjectText("ignored");
  Frames(1);
  EXPECT_EQ(field->value(), "");

  Tap({0, 0});
  EXPECT_TRUE(field->focused());
  host::Input::InjectText("h\xC3\xA9llo!");  // 6 characters, one of them two bytes
  Frames(1);
  EXPECT_EQ(field->value(), "h\xC3\xA9llo");
  host::Input::InjectKey(host::Key::Backspace, true);
  Frames(1);
  host::Input::InjectKey(host::Key::Backspace, false);
  Frames(1);
  EXPECT_EQ(field->value(), "h\xC3\xA9ll");
  host::Input::InjectKey(host::Key::Return, true);
  Frames(1);
  EXPECT_EQ(submitted, "h\xC3\xA9ll");
  EXPECT_FALSE(field->focused());

  Tap({0, 0});
  Tap({0, 300});  // a tap elsewhere takes the focus away
  EXPECT_FALSE(field->focused());
}

TEST_F(WidgetTest, CtrlASelectsTheWholeTextForTheNextKey) {
  auto* field = Create<host::TextInput>(rootObject, "field");
  field->size = {300, 60};
  // One key change per frame, so a press and its release are never handled together.
  auto press = [this](host::Key key, bool down) {
    host::Input::InjectKey(key, down);
    Frames(1);
  };
  // Ctrl goes down before A and up after it, so A is seen as part of the chord for its whole
  // press.
  auto selectAll = [&](host::Key ctrl) {
    press(ctrl, true);
    press(host::Key::A, true);
    press(host::Key::A, false);
    press(ctrl, false);
  };
  struct Case {
    const char* what;
    host::Key ctrl;
    std::function<void()> then;
    const char* value;
  };
  const Case cases[] = {
      {"typing replaces it", host::Key::LeftCtrl, [] { host::Input::InjectText("new"); }, "new"},
      {"Backspace clears it", host::Key::RightCtrl,
       [&] {
         press(host::Key::Backspace, true);
         press(host::Key::Backspace, false);
       },
       ""},
      {"an arrow drops it", host::Key::LeftCtrl,
       [&] {
         // The arrow only gives up the selection: the "!" that follows is added at the end and
         // replaces nothing.
         press(host::Key::Left, true);
         press(host::Key::Left, false);
         host::Input::InjectText("!");
       },
       "old text!"},
  };
  // One tap serves all the cases, as neither SetValue nor the keys used here take the focus away.
  Tap({0, 0});
  for (const Case& c : cases) {
    field->SetValue("old text");
    selectAll(c.ctrl);
    EXPECT_TRUE(field->allSelected()) << c.what;
    EXPECT_EQ(field->value(), "old text") << c.what << ": the a of the chord is not typed";
    c.then();
    Frames(1);
    EXPECT_EQ(field->value(), c.value) << c.what;
    EXPECT_FALSE(field->allSelected()) << c.what;
  }
  // A plain A types; nothing to select in an empty field.
  field->SetValue("");
  selectAll(host::Key::LeftCtrl);
  EXPECT_FALSE(field->allSelected());
}

TEST_F(WidgetTest, AlphaAndColourTweensRunOnWidgetsAndStopWithThem) {
  auto* sprite = Create<host::UISprite>(rootObject, "s");
  clock().SetVirtualStep(0.1);
  // The first frame has no duration, so it is spent before the tweens start; the five frames below
  // then make exactly half of their one second.
  Frames(1);
  host::UITween::Alpha(sprite, 0.0f, 1.0f).SetEase(host::Ease::Linear);
  host::UITween::Colour(sprite, host::Color{1, 0, 0, 1}, 1.0f).SetEase(host::Ease::Linear);
  Frames(5);
  EXPECT_NEAR(sprite->alpha, 0.5f, 1e-3f);
  EXPECT_NEAR(sprite->color.g, 0.5f, 1e-3f);
  // Eleven steps of 0.1 s in all: one more than the duration needs, so rounding in the sum cannot
  // leave a tween just short of its end.
  Frames(6);
  EXPECT_FLOAT_EQ(sprite->alpha, 0.0f);
  EXPECT_FLOAT_EQ(sprite->color.g, 0.0f);

  auto* other = Create<host::UISprite>(rootObject, "o");
  host::UITween::Alpha(other, 0.0f, 1.0f);
  world().Destroy(&other->gameObject());
  Frames(3);  // the tween dies with its widget instead of writing into freed memory
  // The count covers the first sprite's two tweens as well, which must have left the list after
  // finishing.
  EXPECT_EQ(engine().tweens().ActiveCount(), 0u);
}

TEST_F(WidgetTest, LabelsMeasureWrappedTextWithoutARenderer) {
  auto* label = Create<host::Label>(rootObject, "label");
  label->fontSize = 20;
  label->SetText("one two three four five six seven");
  const host::Vec2 oneLine = label->PreferredSize();
  const host::Vec2 wrapped = label->PreferredSize(100);
  // Wrapping at 100 proves something only if the unwrapped line is wider than that.
  ASSERT_GT(oneLine.x, 100.0f) << "needs the DejaVu font installed";
  EXPECT_LE(wrapped.x, 100.0f);
  // More than two and a half times the height of one line means at least three lines.
  EXPECT_GT(wrapped.y, oneLine.y * 2.5f);
  // Japanese breaks between characters.
  label->SetText(
      "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0\xE3\x81\xA7\xE3\x81"
      "\x99");
  const host::Vec2 jp = label->PreferredSize(70);
  EXPECT_LE(jp.x, 70.0f);
  EXPECT_GT(jp.y, label->PreferredSize().y * 1.5f);
}

}  // namespace
