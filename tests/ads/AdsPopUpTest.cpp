// The fail-safe ad pop-up: its message, the picture fetched from its address, the link and the
// close button, each reported.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ads/AdsPopUpController.hpp"
#include "host/render/ImageLibrary.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "tests/ads/AdsTestSupport.hpp"
#include "tests/analytics/AnalyticsFile.hpp"
#include "tests/support/BrowserStandIn.hpp"
#include "tests/support/TestWebServer.hpp"

namespace {

// A 2x1 PNG: one red and one blue pixel.
void WritePicture(const std::filesystem::path& path) {
  // Both pixels lie in the first row, so they can be written by index without regard to the
  // surface's pitch. Saving does not take the surface over; it is freed here.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  auto* px = static_cast<Uint32*>(s->pixels);
  px[0] = 0xFFFF0000u;
  px[1] = 0xFF0000FFu;
  IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
}

class AdsPopUpTest : public ads_test::AdsTest {};

// Follows one pop-up from opening to closing. The events are compared at the end as one ordered
// list, so an extra, missing or swapped report fails the test.
TEST_F(AdsPopUpTest, ItShowsTheMessageAndPictureAndReportsItsButtons) {
  std::filesystem::create_directories(dataDir / "web");
  WritePicture(dataDir / "web" / "ad.png");
  testing_support::TestWebServer server(dataDir / "web");
  host::ImageLibrary::Instance();  // starts the picture decoder
  WireHouse();
  AdsPopUpController::Register();
  SceneManager::Instance()->OpenPopup(
      Scenes::AdsPopup,
      AdsPopUpModel{"Try our other game", server.Url("ad.png"), "https://example.org/other"});
  // One frame passes before the top of the stack is read, and the cast then confirms that the ads
  // pop-up is there.
  Frames(1);
  auto* popup = dynamic_cast<AdsPopUpController*>(host::SceneStack::Instance().Top());
  ASSERT_NE(popup, nullptr);
  testing_support::BrowserStandIn browser;
  EXPECT_EQ(popup->messageLabel->text(), "Try our other game");
  // A real download on loopback: bounded by real time.
  for (int i = 0; i < 500 && popup->image->style.image == nullptr; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Frames(6);
  }
  ASSERT_NE(popup->image->style.image, nullptr) << "the picture arrives";
  EXPECT_EQ(popup->image->style.image->width(), 2);
  // The 2x1 picture is fitted to a width of 420, and its height follows the 2:1 shape: 420 / 2 =
  // 210.
  EXPECT_FLOAT_EQ(popup->image->size.x, 420.0f);
  EXPECT_FLOAT_EQ(popup->image->size.y, 210.0f);
  popup->imageButton->Click();
  EXPECT_EQ(browser.Opened(), (std::vector<std::string>{"https://example.org/other"}));
  popup->closeButton->Click();
  // Closing is not immediate; half a second of frames passes before the stack is asked.
  Seconds(0.5);
  EXPECT_FALSE(host::SceneStack::Instance().IsOpen("AdsPopup"));
  std::vector<std::string> seen;
  for (const auto& e : analytics_test::ReadEvents())
    seen.push_back(e.name + " " + analytics_test::Params(e));
  // Opening gives two scene events, one under the scene's name and one under the ad's own,
  // followed by one event per button in the order clicked.
  EXPECT_EQ(seen,
            (std::vector<std::string>{
                "Open Scene Scene name=AdsPopup", "Open Scene Scene name=Fail-safe ads",
                "item Clicked item=click-fail-safe-ads", "item Clicked item=close-fail-safe-ads"}));
}

}  // namespace
