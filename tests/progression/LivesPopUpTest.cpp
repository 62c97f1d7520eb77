// The lives pop-up: its offers and their defaults, exchanges with enough and too few diamonds,
// the lives shown as they change, the video button's message, and how it looks.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/core/GameObject.hpp"
#include "host/render/Renderer.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "menus/MessageBoxController.hpp"
#include "results/LivesExchangeItem.hpp"
#include "tests/progression/LivesTestSupport.hpp"

namespace {

using lives_test::LivesTest;

// Adds to the lives fixture what these tests share: opening the pop-up, reading its offers as text
// and reaching the settings. The record, the clock steps and the checks come from LivesTest.
class LivesPopUpTest : public LivesTest {
 protected:
  // Settings and record must be set before this call, because it starts the manager and then shows
  // the pop-up. When the top scene is absent or of another type, the cast gives null. EXPECT_NE
  // then marks the test failed without stopping it, so each caller asserts on the pointer before
  // using it.
  LivesPopUpController* Open() {
    lives->Initial();
    lives->SuggestRechargeLives();
    Frames(1);
    auto* popup = dynamic_cast<LivesPopUpController*>(host::SceneStack::Instance().Top());
    EXPECT_NE(popup, nullptr);
    return popup;
  }
  // Builds one string for each offer on screen, in button order, so a case can compare texts and
  // number of offers in one step.
  static std::vector<std::string> Offers(LivesPopUpController* popup) {
    std::vector<std::string> shown;
    for (LivesExchangeItem* item : popup->items) {
      // Buttons without an offer stay in items but are inactive. Without this skip, the case with
      // one offer would return their texts too.
      if (!item->gameObject().activeInHierarchy()) continue;
      shown.push_back(item->livesLabel->text() + " for " + item->priceLabel->text());
    }
    return shown;
  }
  GameConfigModel& configs() { return ConfigManager::Instance().GameConfigs(); }
};

TEST_F(LivesPopUpTest, OffersComeFromTheSettingsWithDefaultsWhenTheyListNone) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> values, prices;
    std::vector<std::string> shown;
  };
  // The number of offers shown is the smallest of lives listed, prices listed and the two buttons:
  // {8, 16} with {30} gives just "x8 for x30". An empty lives list brings in both default offers,
  // and prices listed alone are ignored.
  const std::vector<Case> cases = {
      {"no list", {}, {}, {"x5 for x25", "x20 for x85"}},
      {"no lives list, prices alone", {}, {1, 2}, {"x5 for x25", "x20 for x85"}},
      {"two offers", {3, 40}, {10, 150}, {"x3 for x10", "x40 for x150"}},
      {"more offers than buttons", {1, 5, 10}, {4, 18, 30}, {"x1 for x4", "x5 for x18"}},
      {"one offer", {8}, {30}, {"x8 for x30"}},
      {"a price missing", {8, 16}, {30}, {"x8 for x30"}},
  };
  for (const Case& c : cases) {
    // GoogleTest calls SetUp and TearDown once per test, not per row. Ending the current setup
    // first and then starting another keeps the calls paired, with the last one ended by the
    // framework.
    TearDown();
    SetUp();
    configs().lives_exchange_values = c.values;
    configs().lives_exchange_prices = c.prices;
    LivesPopUpController* popup = Open();
    ASSERT_NE(popup, nullptr) << c.name;
    EXPECT_EQ(Offers(popup), c.shown) << c.name;
  }
  // The defaults are kept in the settings for the rest of the session.
  EXPECT_EQ(configs().lives_exchange_values.size(), 2u);
}

TEST_F(LivesPopUpTest, AnExchangePaysDiamondsForLivesOnlyWhenTheBalanceCoversIt) {
  struct Case {
    const char* name;
    std::int32_t lives, diamonds;
    int offer;
    std::int32_t livesAfter, diamondsAfter;
  };
  // The rows use the default offers, 5 lives for 25 and 20 lives for 85. With 25 lives and 100
  // diamonds the second offer leaves 45 lives, past the cap of 30, and 15 diamonds. With 24
  // diamonds the first offer changes neither number.
  const Case cases[] = {
      {"enough for the small offer", 3, 30, 0, 8, 5}, {"exactly the price", 0, 85, 1, 20, 0},
      {"one diamond short", 3, 24, 0, 3, 24},         {"none at all", 0, 0, 1, 0, 0},
      {"above the cap", 25, 100, 1, 45, 15},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    record().Life(c.lives);
    record().Ruby(c.diamonds);
    LivesPopUpController* popup = Open();
    ASSERT_NE(popup, nullptr);
    popup->items[static_cast<std::size_t>(c.offer)]->button->Click();
    Frames(2);
    EXPECT_EQ(record().life, c.livesAfter) << c.name;
    EXPECT_EQ(record().ruby, c.diamondsAfter) << c.name;
    EXPECT_EQ(popup->livesLabel->text(), std::to_string(c.livesAfter)) << c.name;

    // What the player paid for survives a restart.
    RestartGame();
    EXPECT_EQ(record().life, c.livesAfter) << c.name;
    EXPECT_EQ(record().ruby, c.diamondsAfter) << c.name;
  }
}

// Each offer plays its own trigger: the lives bought rise from that offer to the bar while the
// bar fills from the lives before to the lives after (full at the cap and above it).
TEST_F(LivesPopUpTest, AnExchangePlaysTheLifeBarAnimationOfItsOffer) {
  // 200 diamonds cover both offers, 25 + 85 = 110, so neither click below is refused for want of
  // diamonds.
  record().Life(6);
  record().Ruby(200);
  LivesPopUpController* popup = Open();
  ASSERT_NE(popup, nullptr);
  // The bar shows lives divided by the cap of 30, so 6 lives give 0.2.
  EXPECT_FLOAT_EQ(popup->lifeBar->value(), 6.0f / 30.0f);
  EXPECT_FALSE(popup->gainedLabel->gameObject().activeSelf());
  EXPECT_EQ(popup->lastLifeAnimation, "");

  struct Step {
    int offer;
    const char* trigger;
    const char* gained;
    float barAfter;
  };
  // The order matters, as the second step starts where the first ends: 6 + 5 = 11 lives, then 11 +
  // 20 = 31, which the bar shows as 1.0 and not 31/30.
  for (const Step& step : {Step{0, "life1", "+5", 11.0f / 30.0f}, Step{1, "life2", "+20", 1.0f}}) {
    // Read before the click, since the click starts the fill and the halfway check needs the old
    // value.
    const float barBefore = popup->lifeBar->value();
    host::GameObject& offer = popup->items[static_cast<std::size_t>(step.offer)]->gameObject();
    popup->items[static_cast<std::size_t>(step.offer)]->button->Click();
    Frames(1);
    EXPECT_EQ(popup->lastLifeAnimation, step.trigger);
    host::GameObject& gained = popup->gainedLabel->gameObject();
    EXPECT_TRUE(gained.activeSelf()) << step.trigger;
    EXPECT_EQ(popup->gainedLabel->text(), step.gained);
    EXPECT_NEAR(gained.localPosition.x, offer.localPosition.x, 30.0f) << "it starts at the offer";
    // Halfway: on its way up, the bar between before and after.
    Frames(24);
    EXPECT_GT(gained.localPosition.y, offer.localPosition.y + 20.0f) << step.trigger;
    EXPECT_GT(popup->lifeBar->value(), barBefore) << step.trigger;
    EXPECT_LT(popup->lifeBar->value(), step.barAfter) << step.trigger;
    // With the frames above this makes 85 since the click, enough for the label to be hidden again
    // and the bar to rest on its final value.
    Frames(60);
    EXPECT_FALSE(gained.activeSelf()) << step.trigger;
    EXPECT_FLOAT_EQ(popup->lifeBar->value(), step.barAfter) << step.trigger;
  }
  EXPECT_EQ(record().life, 31);
  // Lives taken later move the bar at once; above the cap it stays full.
  lives->ReduceLife();
  Frames(1);
  EXPECT_FLOAT_EQ(popup->lifeBar->value(), 1.0f);
  // The life taken before left 30, still a full bar. These two bring it to 28, the first value
  // here that shows below full.
  lives->ReduceLife();
  lives->ReduceLife();
  Frames(1);
  EXPECT_FLOAT_EQ(popup->lifeBar->value(), 28.0f / 30.0f);
}

TEST_F(LivesPopUpTest, LivesBoughtAboveTheCapStopTheRechargeAndAreNeverTakenBack) {
  record().Life(25);
  record().Ruby(100);
  LivesPopUpController* popup = Open();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(lives->isActiveCountDown);
  // A period long overdue: the check may come before the news of the exchange does.
  Advance(400);
  // The overdue period must not add a life on top of the purchase: 25 + 20 stays 45, not 46. No
  // frame runs between the click and the check, which gives the order described above.
  popup->items[1]->button->Click();
  Check();
  EXPECT_EQ(record().life, 45);
  EXPECT_FALSE(lives->isActiveCountDown);
  // Zero means that no recharge period is running.
  EXPECT_EQ(record().SyncLocalData().last_update_turn, 0);
  // Twelve periods of 300 seconds pass, and the lives are neither raised nor cut down to 30.
  Advance(3600);
  Check();
  EXPECT_EQ(record().life, 45);
  EXPECT_EQ(popup->countDownLabel->text(), "Full");
}

TEST_F(LivesPopUpTest, TheLivesAndTheTimeToTheNextOneFollowTheManager) {
  record().Life(12);
  LivesPopUpController* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->livesLabel->text(), "12");
  Advance(15);
  Check();
  // 300 - 15 = 285 seconds are left, which reads 04:45.
  EXPECT_EQ(popup->countDownLabel->text(), "Next life in 04:45");
  lives->ReduceLife();
  Frames(1);
  EXPECT_EQ(popup->livesLabel->text(), "11");
  // Taking a life did not restart the running period: 15 + 285 = 300 seconds complete it, and the
  // lives go from 11 back to 12.
  Advance(285);
  Check();
  EXPECT_EQ(popup->livesLabel->text(), "12");

  // Closed, it stops following; opened again, it shows the lives of now.
  popup->closeButton->Click();
  Frames(30);
  EXPECT_FALSE(host::SceneStack::Instance().IsOpen("LivesPopup"));
  lives->ReduceLife();
  Frames(1);
  // The record is at 11 by now, while the closed pop-up keeps its old text. The same controller is
  // shown again below, so the pointer stays in use.
  EXPECT_EQ(popup->livesLabel->text(), "12");
  lives->SuggestRechargeLives();
  Frames(1);
  EXPECT_EQ(popup->livesLabel->text(), "11");
}

TEST_F(LivesPopUpTest, TheVideoButtonSaysNoVideoIsAvailableAndGivesNothing) {
  for (const std::int32_t reward : {0, 3}) {
    TearDown();
    SetUp();
    // A reward of 0 counts as not set, and the label falls back to x2.
    configs().videoAdsRewardLife = reward;
    record().Life(4);
    LivesPopUpController* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->freeLifeLabel->text(), reward == 0 ? "x2" : "x3");
    popup->videoButton->Click();
    Frames(1);
    auto& stack = host::SceneStack::Instance();
    ASSERT_EQ(stack.topScene(), "MessageBoxPopup");
    auto* box = dynamic_cast<MessageBoxController*>(stack.Top());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->messageLabel->text(), LivesPopUpController::kNoVideoMessage);
    EXPECT_TRUE(box->yesButton->gameObject().activeSelf()) << "the player can close it";
    box->yesButton->Click();
    Frames(30);
    EXPECT_EQ(stack.topScene(), "LivesPopup");
    EXPECT_EQ(record().life, 4);
  }
}

TEST_F(LivesPopUpTest, WithTheAdHelperWiredTheVideoButtonAsksItForALivesVideo) {
  std::vector<int> asked;
  SceneManager::Instance()->services.showRewardVideo = [&asked](int type) {
    asked.push_back(type);
  };
  record().Life(4);
  LivesPopUpController* popup = Open();
  ASSERT_NE(popup, nullptr);
  popup->videoButton->Click();
  Frames(1);
  // Comparing the whole list also catches a second request from a single click.
  EXPECT_EQ(asked, std::vector<int>{LivesPopUpController::kRewardLives});
  EXPECT_EQ(host::SceneStack::Instance().topScene(), "LivesPopup") << "no message box";
  EXPECT_EQ(record().life, 4) << "the ad component pays, not the button";
  // The handler refers to the local list, so it must not stay installed once the test has
  // returned.
  SceneManager::Instance()->services.showRewardVideo = nullptr;
}

TEST_F(LivesPopUpTest, ThePopUpIsDrawnOverTheScreen) {
  constexpr int kW = 540;
  constexpr int kH = 960;
  ASSERT_EQ(host::Renderer::Instance().OpenOffscreen(kW, kH), "");
  host::Renderer::Instance().Install(engine());
  record().Life(7);
  record().Ruby(40);
  LivesPopUpController* popup = Open();
  ASSERT_NE(popup, nullptr);
  Advance(61);
  Check();
  Frames(30);
  // TILES_SCREENSHOT_DIR keeps the picture for people to look at.
  std::filesystem::path dir = dataDir;
  // A variable that is set but empty counts as unset, and the picture then goes to the test's data
  // directory.
  if (const char* keep = std::getenv("TILES_SCREENSHOT_DIR"); keep != nullptr && *keep != '\0') {
    dir = keep;
  }
  const auto png = dir / "lives-popup.png";
  ASSERT_EQ(host::Renderer::Instance().SaveScreenshotNow(png), "");
  ASSERT_TRUE(std::filesystem::is_regular_file(png));

  std::vector<Uint32> px(static_cast<std::size_t>(kW) * kH);
  SDL_Renderer* r = host::Renderer::Instance().device()->renderer();
  // A null rectangle reads the whole target. The last argument is the length of a row in bytes,
  // four for each pixel.
  ASSERT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), kW * 4), 0);
  // Rows lie one after another, so (100, 735) is element 735 * 540 + 100 = 397000. The mask drops
  // alpha and leaves red, green and blue. The lambda refers to px, so it sees whatever was read
  // last.
  auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y) * kW + x] & 0xFFFFFF; };
  EXPECT_EQ(at(kW / 2, kH / 2), 0xF7F7FFu) << "the card in the middle";
  EXPECT_LT(at(5, 5) & 0xFF, 0x40u) << "the screen around it is shaded";
  int lifeRed = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const Uint32 c = at(x, y);
      // Strong red with little green counts. The card's own colour, F7F7FF, passes on red but
      // fails on green, so it adds nothing.
      if ((c >> 16) > 0xD0 && ((c >> 8) & 0xFF) < 0x60) ++lifeRed;
    }
  }
  EXPECT_GT(lifeRed, 1000) << "the life icons are drawn";

  // The video button's notice over it.
  EXPECT_EQ(at(100, 735), 0xF7F7FFu) << "before: the card's lower edge";
  popup->videoButton->Click();
  Frames(30);
  const auto notice = dir / "lives-popup-no-video.png";
  ASSERT_EQ(host::Renderer::Instance().SaveScreenshotNow(notice), "");
  // px still holds the picture from before the click and must be read again.
  ASSERT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), kW * 4), 0);
  // The card's blue was FF at this point, so a value below C0 shows that something dark now lies
  // over it.
  EXPECT_LT(at(100, 735) & 0xFF, 0xC0u) << "the lives card is dimmed under the notice";
}

}  // namespace
