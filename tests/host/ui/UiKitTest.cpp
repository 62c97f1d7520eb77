// The shared pop-up card: its close button's place and caption, and a card with none.
#include <gtest/gtest.h>

#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"
#include "tests/host/ui/UiFixture.hpp"

namespace {

using host::UiKit;

class UiKitTest : public ui_testing::UiTest {};

TEST_F(UiKitTest, TheCardsCloseButtonSitsInItsCornerWithACrossAndNoText) {
  const UiKit::PopupCard frame = UiKit::Card(*rootObject, {480, 560});
  ASSERT_NE(frame.close, nullptr);
  EXPECT_EQ(frame.card->size.x, 480.0f);
  int clicks = 0;
  frame.close->onClick.Add([&clicks] { ++clicks; });
  Frames(1);
  Tap({200, 240});  // 40 units in from the top right corner of a 480 x 560 card
  EXPECT_EQ(clicks, 1);
  Tap({0, 0});
  EXPECT_EQ(clicks, 1) << "the card's middle is not the button";
  // The same mark in every language: a drawn cross, nothing to translate.
  host::GameObject* cross = frame.close->gameObject().FindChild("Cross");
  ASSERT_NE(cross, nullptr);
  EXPECT_EQ(cross->GetComponent<host::UISprite>()->style.kind, host::ShapeKind::Icon);
  EXPECT_EQ(frame.close->gameObject().GetComponentInChildren<host::Label>(true), nullptr);
}

TEST_F(UiKitTest, ACardThatMustBeAnsweredHasNoCloseButton) {
  const UiKit::PopupCard frame =
      UiKit::Card(*rootObject, {400, 300}, UiKit::kCard, 20, false, {0, 40});
  EXPECT_EQ(frame.close, nullptr);
  EXPECT_EQ(frame.body->FindChild("Close"), nullptr);
  EXPECT_EQ(frame.body->localPosition.y, 40.0f);
}

}  // namespace
