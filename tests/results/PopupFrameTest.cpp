// Every pop-up of the result screens sits on the shared card: one shade (the scene stack's), and
// a close button only where the pop-up may be left without an answer.
#include <gtest/gtest.h>

#include <any>
#include <vector>

#include "host/scene/SceneController.hpp"
#include "host/ui/Widget.hpp"
#include "progression/Types.hpp"
#include "tests/results/ResultTestSupport.hpp"

namespace {

using result_test::ResultTest;

// Counts the object itself and then its whole subtree, without looking at whether an object is
// active, so a hidden duplicate is found too.
int CountNamed(const host::GameObject& object, std::string_view name) {
  int n = object.name() == name ? 1 : 0;
  for (const host::GameObject* child : object.children()) n += CountNamed(*child, name);
  return n;
}

class PopupFrameTest : public ResultTest {};

TEST_F(PopupFrameTest, EachPopUpHasOneShadeAndItsCardsCloseButton) {
  board.root->SetActive(false);
  struct Case {
    Scenes scene;
    std::any data;
    int closeButtons;
  };
  // The last two pop-ups carry data, a reward or the levels reached, and expect no close button.
  const Case cases[] = {{Scenes::LivesPopup, {}, 1},
                        {Scenes::ProfilePopup, {}, 1},
                        {Scenes::DailyAchivement, {}, 1},
                        {Scenes::WeeklyReward, DataWeeklyReward(WeeklyRewardType::beginner, 50), 0},
                        {Scenes::LevelUpPopUp, std::vector<std::int32_t>{2}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(GetName(c.scene));
    manager().OpenPopup(c.scene, c.data);
    Frames(2);
    host::SceneController* top = stack().Top();
    // Fatal, because the lines below read through the pointer; a failure ends the test for the
    // remaining pop-ups as well.
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(stack().topScene(), GetName(c.scene));
    const host::GameObject& root = top->rootWidget()->gameObject();
    EXPECT_EQ(CountNamed(root, "Shade"), 1) << "a second shade darkens the card behind";
    EXPECT_EQ(CountNamed(root, "Close"), c.closeButtons);
    if (c.closeButtons == 1) {
      // The count alone would accept a button anywhere in the pop-up; this path ties it to the
      // card.
      EXPECT_NE(root.FindChild("Card/Close"), nullptr);
    }
    // Each pop-up is closed, with frames to finish, before the next opens, so the top of the stack
    // is the one under test.
    stack().Close();
    Frames(2);
  }
}

}  // namespace
