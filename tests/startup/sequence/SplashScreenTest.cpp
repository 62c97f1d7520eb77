// How the splash screen looks while the start-up runs and after a failed start, drawn by the
// real renderer offscreen.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "host/render/Renderer.hpp"
#include "tests/startup/sequence/StartupFixture.hpp"

namespace {

using startup_test::StartupFixture;

class SplashScreenTest : public StartupFixture {
 protected:
  static constexpr int kW = 540;
  static constexpr int kH = 960;
  std::filesystem::path ShotFolder() const {
    if (const char* keep = std::getenv("TILES_SCREENSHOT_DIR"); keep != nullptr && *keep != '\0')
      return keep;
    return dataDir;
  }
  std::vector<Uint32> Pixels() {
    std::vector<Uint32> px(static_cast<std::size_t>(kW) * kH);
    SDL_Renderer* r = host::Renderer::Instance().device()->renderer();
    EXPECT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), kW * 4), 0);
    return px;
  }
  // Pixels of the accent blue (lit tile, loading keys, retry button) in a band of rows.
  static int Accent(const std::vector<Uint32>& px, int fromY, int toY) {
    int n = 0;
    for (int y = fromY; y < toY; ++y) {
      for (int x = 0; x < kW; ++x) {
        const Uint32 c = px[static_cast<std::size_t>(y) * kW + x];
        if ((c & 0xFF) > 0xC0 && ((c >> 16) & 0xFF) < 0x70) ++n;
      }
    }
    return n;
  }
  // Pixels tinted blue at all (a loading key even at its dimmest) in a band of rows.
  static int Tinted(const std::vector<Uint32>& px, int fromY, int toY) {
    int n = 0;
    for (int y = fromY; y < toY; ++y) {
      for (int x = 0; x < kW; ++x) {
        const Uint32 c = px[static_cast<std::size_t>(y) * kW + x];
        if (static_cast<int>(c & 0xFF) - static_cast<int>((c >> 16) & 0xFF) > 0x30) ++n;
      }
    }
    return n;
  }
};

TEST_F(SplashScreenTest, TheSplashShowsTheLogoAndTheLoadingThenTheRetryState) {
  ASSERT_EQ(host::Renderer::Instance().OpenOffscreen(kW, kH), "");
  host::Renderer::Instance().Install(engine());
  // A server that never answers the versions keeps the splash loading.
  server->StallAfter("/versions.json", 0);
  Launch();
  RunUntil([this] { return splash()->logo->GetAlpha() >= 1.0f; });
  Frames(10);
  ASSERT_EQ(host::Renderer::Instance().SaveScreenshotNow(ShotFolder() / "splash-loading.png"), "");
  std::vector<Uint32> px = Pixels();
  // The loading keys sit at y = 480 + 170 in screen rows; the retry button is not there yet.
  EXPECT_GT(Tinted(px, 630, 670), 4 * 600) << "the four loading keys";
  EXPECT_EQ(Accent(px, 700, 760), 0) << "no retry button while loading";
  EXPECT_GT(Accent(px, 180, 420), 3000) << "the lit tile of the logo";

  // The same start without a network: the message and the retry button.
  server->Clear("/versions.json");
  TearDown();
  SetUp();
  ASSERT_EQ(host::Renderer::Instance().OpenOffscreen(kW, kH), "");
  host::Renderer::Instance().Install(engine());
  SetNetwork(false);
  ASSERT_TRUE(StartGame());
  ASSERT_TRUE(initializer()->failed());
  RunUntil([this] { return splash()->lbMessage->GetAlpha() >= 1.0f; });
  Frames(5);
  ASSERT_EQ(host::Renderer::Instance().SaveScreenshotNow(ShotFolder() / "splash-retry.png"), "");
  px = Pixels();
  EXPECT_GT(Accent(px, 700, 760), 3000) << "the retry button";
  EXPECT_EQ(Tinted(px, 630, 670), 0) << "the loading animation is hidden";
  int light = 0;
  for (int y = 560; y < 660; ++y) {
    for (int x = 0; x < kW; ++x) {
      if ((px[static_cast<std::size_t>(y) * kW + x] & 0xFF) > 0xD0) ++light;
    }
  }
  EXPECT_GT(light, 300) << "the message's letters";
}

}  // namespace
