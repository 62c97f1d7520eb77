// How the house ads look: the full-screen card before and after its close button shows, the
// reward preview with its cover and countdown, and the banner along the bottom of a screen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "host/ads/BannerView.hpp"
#include "host/render/Renderer.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "tests/ads/AdsTestSupport.hpp"

namespace {

// Draws the house ads into an offscreen frame and judges them by single pixels. The fixture opens
// the renderer and installs it in the engine; each test then brings an ad up, runs frames so that
// it is drawn, and calls Shoot, which saves the picture and refills the buffer that At reads. At
// therefore shows the last shot, not the live screen, so a test comparing two moments must keep
// the earlier colour itself.
constexpr int kW = 540;
constexpr int kH = 960;

class AdPicturesTest : public ads_test::AdsTest {
 protected:
  // The base set-up runs first and gives the screen the same 540 by 960 as kW and kH. The sample
  // points below are absolute pixels, so the two sizes have to change together.
  void SetUp() override {
    AdsTest::SetUp();
    ASSERT_EQ(host::Renderer::Instance().OpenOffscreen(kW, kH), "");
    host::Renderer::Instance().Install(engine());
  }
  // Saves the frame (kept in TILES_SCREENSHOT_DIR when set) and reads its pixels.
  void Shoot(const char* name) {
    std::filesystem::path dir = dataDir;
    // A variable that is set but empty counts as unset, and the picture goes to the test's own
    // data folder.
    if (const char* keep = std::getenv("TILES_SCREENSHOT_DIR"); keep != nullptr && *keep) {
      dir = keep;
    }
    ASSERT_EQ(host::Renderer::Instance().SaveScreenshotNow(dir / name), "");
    // The buffer gets its full size before SDL writes into it. Each pixel is one Uint32, so a row
    // is 540 * 4 = 2160 bytes, the pitch passed below.
    px.assign(static_cast<std::size_t>(kW) * kH, 0);
    SDL_Renderer* r = host::Renderer::Instance().device()->renderer();
    ASSERT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), kW * 4), 0);
  }
  // Rows lie one after another: At(10, 10) reads index 10 * 540 + 10 = 5410. Shoot must have run
  // before, because px is empty until then. The mask drops alpha, which Red relies on to stay
  // within 0 to 255.
  Uint32 At(int x, int y) const { return px[static_cast<std::size_t>(y) * kW + x] & 0xFFFFFF; }
  static int Red(Uint32 c) { return static_cast<int>(c >> 16); }
  static int Blue(Uint32 c) { return static_cast<int>(c & 0xFF); }
  // A home screen stand-in: a light backdrop with a title.
  void OpenHome() {
    auto& stack = host::SceneStack::Instance();
    stack.Register("HomeStandIn", host::SceneKind::Screen, [](host::GameObject& root) {
      auto* back = host::ui::Create<host::UISprite>(&root, "Back");
      back->AnchorStretch({0, 0}, {1, 1}, {0, 0}, {0, 0});
      back->SetGradient({0.85f, 0.90f, 1.0f, 1}, {0.70f, 0.78f, 0.95f, 1});
      auto* title = host::ui::Create<host::Label>(&root, "Title");
      title->SetText("Home");
      title->fontSize = 60;
      title->size = {400, 80};
      title->color = {0.15f, 0.15f, 0.2f, 1};
      title->gameObject().localPosition = {0, 300, 0};
      return root.AddComponent<host::SceneController>();
    });
    stack.ReplaceScreen("HomeStandIn");
  }
  std::vector<Uint32> px;
};

TEST_F(AdPicturesTest, TheFullScreenCardAndItsCloseButton) {
  host::AdManager* ads = StartAds();
  ads->ShowInterAd();
  Frames(2);
  Shoot("interstitial-wait.png");
  EXPECT_GT(Blue(At(kW / 2, kH / 2 + 200)), 0xF0) << "the white card in the middle";
  EXPECT_GT(Red(At(kW / 2 - 150, kH / 2 - 250)), 0xC0) << "its header in the song's colour";
  EXPECT_LT(Red(At(10, 10)), 0x30) << "the screen around it is dark";
  // Kept in a local because the next Shoot overwrites px.
  const Uint32 closeSpot = At(kW / 2 + 215, kH / 2 - 420);
  Seconds(3.1);
  Shoot("interstitial.png");
  EXPECT_NE(At(kW / 2 + 215, kH / 2 - 420), closeSpot) << "the close button is drawn now";
  EXPECT_TRUE(ads->interstitial()->closeButton->gameObject().activeSelf());
}

TEST_F(AdPicturesTest, TheRewardPreviewWithItsCoverAndCountdown) {
  host::AdManager* ads = StartAds();
  AdHelper::Instance()->ShowRewardedVideoAds(TypeReward::Ruby);
  Seconds(5.0);
  Shoot("reward-preview.png");
  EXPECT_EQ(ads->rewardVideo()->countdownLabel->text(), "Reward in 10 s");
  // The cover: a saturated gradient in the upper half.
  const Uint32 cover = At(kW / 2 - 120, kH / 2 - 140);
  // Rejects a flat mid grey: 0x808080 scores 0, while red 0xE0 with blue 0x40 scores 160 + 96 =
  // 256, well over 64.
  EXPECT_GT(std::abs(Red(cover) - Blue(cover)) + std::abs(Red(cover) - 0x80), 0x40)
      << std::hex << cover;
  // The progress bar: filled about a third, from the left.
  const int barY = kH / 2 + 200;
  // After 5 s with 10 s left the bar is about a third full, so x = 70 lies in the filled part and
  // x = 450 in the empty one.
  const Uint32 filled = At(kW / 2 - 200, barY);
  const Uint32 empty = At(kW / 2 + 180, barY);
  EXPECT_GT(Red(filled), 0xE0) << std::hex << filled;
  EXPECT_LT(Red(empty), 0x60) << std::hex << empty;
  EXPECT_EQ(ads->rewardVideo()->titleLabel->text().empty(), false);
}

TEST_F(AdPicturesTest, TheBannerAlongTheBottomOfTheHomeScreen) {
  OpenHome();
  StartAds();
  Frames(2);
  Shoot("banner-home.png");
  EXPECT_LT(Red(At(kW / 2 - 100, kH - 20)), 0x40) << "the dark strip at the bottom";
  // The backdrop's red runs from 0.85 to 0.70, about 217 to 178 of 255, so it passes 0xA0 (160) at
  // whatever height it is sampled.
  EXPECT_GT(Red(At(kW / 2, kH - 200)), 0xA0) << "the screen above it";
}

}  // namespace
