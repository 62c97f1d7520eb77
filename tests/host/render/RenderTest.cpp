// Drawing offscreen: order, alpha, clipping, text through both fonts, screenshots, text cache
// reuse, and steady frames that allocate nothing.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/physics/Camera.hpp"
#include "host/physics/Screen.hpp"
#include "host/render/Renderer.hpp"
#include "host/render/SpriteRenderer.hpp"
#include "host/render/TextRenderer.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/ScrollView.hpp"
#include "host/ui/UIRoot.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UISystem.hpp"
#include "tests/support/AllocationCounter.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using testing_support::HostTest;

struct Rgb {
  int r, g, b;
};

class RenderTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    ASSERT_EQ(host::Renderer::Instance().OpenOffscreen(200, 100), "");
    host::Renderer::Instance().clearColor = host::Color::Black();
    host::Renderer::Instance().Install(engine());
    // 200 x 100 pixels over 4 x 2 world units: 50 pixels per unit, origin at the centre.
    auto* cam = world().CreateObject("cam")->AddComponent<host::Camera>();
    cam->orthographicSize = 1.0f;
  }
  void TearDown() override {
    HostTest::TearDown();
    host::Screen::Reset();
  }
  host::SpriteRenderer* Quad(host::Vec3 pos, host::Color c, host::Vec2 size = {1, 1}) {
    auto* s = world().CreateObject("quad")->AddComponent<host::SpriteRenderer>();
    s->gameObject().localPosition = pos;
    s->size = size;
    s->color = c;
    return s;
  }
  // The pixel at (x, y) of the last drawn frame (read back through a screenshot).
  Rgb Pixel(int x, int y) {
    const auto path = dataDir / "frame.png";
    EXPECT_EQ(host::Renderer::Instance().SaveScreenshotNow(path), "");
    SDL_Surface* s = IMG_Load(path.c_str());
    EXPECT_NE(s, nullptr);
    if (s == nullptr) return {-1, -1, -1};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    const auto* px = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
    Rgb out{px[0], px[1], px[2]};
    SDL_FreeSurface(rgba);
    return out;
  }
};

TEST_F(RenderTest, LaterAndHigherSortedSpritesDrawOnTop) {
  Quad({0, 0, 0}, {1, 0, 0, 1});
  auto* blue = Quad({0.5f, 0, 0}, {0, 0, 1, 1});
  Frames(1);
  EXPECT_EQ(Pixel(90, 50).b, 0);  // red only
  EXPECT_EQ(Pixel(90, 50).r, 255);
  EXPECT_EQ(Pixel(110, 50).b, 255);  // overlap: the later one
  blue->sortingOrder = -1;
  Frames(1);
  EXPECT_EQ(Pixel(110, 50).r, 255);  // now under the red one
  EXPECT_EQ(Pixel(140, 50).b, 255);
  EXPECT_EQ(Pixel(180, 50).b, 0);  // outside both: background
}

TEST_F(RenderTest, AlphaMultipliesDownTheTreeAndCameraMasksFilterLayers) {
  auto* parent = Quad({0, 0, 0}, {1, 1, 1, 1}, {0.2f, 0.2f});
  parent->gameObject().localPosition = {-1.5f, 0, 0};
  parent->alpha = 0.5f;
  auto* child =
      world().CreateObject("child", &parent->gameObject())->AddComponent<host::SpriteRenderer>();
  child->gameObject().localPosition = {1.5f, 0, 0};
  child->color = {1, 1, 1, 1};
  Frames(1);
  const Rgb half = Pixel(100, 50);
  EXPECT_NEAR(half.r, 128, 3);  // white at half opacity over black

  child->gameObject().layer = 3;
  host::Camera::main()->cullingMask = ~(1u << 3);
  Frames(1);
  EXPECT_EQ(Pixel(100, 50).r, 0);
}

TEST_F(RenderTest, ShapesAndPicturesFillTheirRectangles) {
  auto* grad = Quad({-1, 0, 0}, {1, 0, 0, 1}, {1, 2});
  grad->style.kind = host::ShapeKind::Gradient;
  grad->style.gradientColor = {0, 0, 1, 1};
  auto* round = Quad({1, 0, 0}, {0, 1, 0, 1}, {1, 1});
  round->style.kind = host::ShapeKind::Rounded;
  round->style.cornerRadius = 0.5f;  // a circle
  Frames(1);
  EXPECT_GT(Pixel(50, 2).r, 200);    // top of the gradient: red
  EXPECT_GT(Pixel(50, 97).b, 200);   // bottom: blue
  EXPECT_GT(Pixel(150, 50).g, 200);  // circle centre
  EXPECT_EQ(Pixel(127, 27).g, 0);    // its corner is cut away

  // A picture: write a PNG, then draw it tinted.
  SDL_Surface* png = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(png, nullptr, SDL_MapRGBA(png->format, 255, 255, 0, 255));
  const auto path = dataDir / "yellow.png";
  ASSERT_EQ(IMG_SavePNG(png, path.c_str()), 0);
  SDL_FreeSurface(png);
  ASSERT_TRUE(round->SetImage(path));
  round->color = host::Color::White();
  Frames(1);
  const Rgb y = Pixel(150, 50);
  EXPECT_GT(y.r, 240);
  EXPECT_GT(y.g, 240);
  EXPECT_LT(y.b, 10);
  EXPECT_FALSE(round->SetImage(dataDir / "missing.png"));
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "missing.png"));
}

TEST_F(RenderTest, AnIconIsDrawnInItsTintSquareInItsRectangle) {
  // A 2 x 1 rectangle is 100 x 50 pixels: the icon is a 50-pixel square in its middle.
  auto* coin = Quad({0, 0, 0}, {1, 0, 0, 1}, {2, 1});
  coin->style.kind = host::ShapeKind::Icon;
  coin->style.icon = host::Icon::Coin;
  Frames(1);
  const Rgb centre = Pixel(100, 50);
  EXPECT_GT(centre.r, 150) << "tinted red";
  EXPECT_LT(centre.g, 40);
  EXPECT_EQ(Pixel(55, 50).r, 0) << "not stretched to the rectangle's width";
  EXPECT_EQ(Pixel(145, 50).r, 0);
  EXPECT_GT(Pixel(80, 50).r, 0);
}

TEST_F(RenderTest, AShapeFarLargerThanTheScreenShowsItsGradientAtTheCut) {
  // 100 units tall from red (top) to blue (bottom); the screen shows y from -1 to 1, the middle
  // 2 % of it, so the visible colours are the gradient's middle: an even purple.
  auto* sky = Quad({0, 0, 0}, {1, 0, 0, 1}, {100, 100});
  sky->style.kind = host::ShapeKind::Gradient;
  sky->style.gradientColor = {0, 0, 1, 1};
  Frames(1);
  for (const int y : {1, 50, 98}) {
    const Rgb p = Pixel(100, y);
    EXPECT_NEAR(p.r, 128, 6) << y;
    EXPECT_NEAR(p.b, 127, 6) << y;
  }
  // Shifted so the top of the screen is the gradient's top: pure red there, 2 % blue at the
  // bottom edge.
  sky->gameObject().localPosition = {0, -49, 0};
  Frames(1);
  EXPECT_GE(Pixel(100, 0).r, 253);
  EXPECT_LE(Pixel(100, 0).b, 2);
  EXPECT_NEAR(Pixel(100, 99).r, 250, 3);
  EXPECT_NEAR(Pixel(100, 99).b, 5, 3);
}

class UiRenderTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    host::UISystem::Install(engine());
    rootObject = world().CreateObject("UI Root");
    rootObject->AddComponent<host::UIRoot>()->referenceSize = {200, 100};
  }
  host::GameObject* rootObject = nullptr;
};

TEST_F(UiRenderTest, LabelsDrawLatinAndJapaneseTextAndClippingCutsChildren) {
  auto* label = host::ui::Create<host::Label>(rootObject, "latin");
  label->size = {200, 50};
  label->fontSize = 30;
  label->gameObject().localPosition = {0, 25, 0};
  label->SetText("HHHHHHHH");
  auto* jp = host::ui::Create<host::Label>(rootObject, "japanese");
  jp->size = {200, 50};
  jp->fontSize = 30;
  jp->gameObject().localPosition = {0, -25, 0};
  jp->SetText("\xE6\x97\xA5\xE6\x9C\xAC\xE6\x97\xA5\xE6\x9C\xAC");  // only the fallback has these
  Frames(1);
  auto inkIn = [&](int y0, int y1) {
    int ink = 0;
    for (int y = y0; y < y1; y += 2) {
      for (int x = 20; x < 180; x += 2) ink += Pixel(x, y).r > 128 ? 1 : 0;
    }
    return ink;
  };
  // (The pixel reader takes a screenshot per call; keep the probes coarse.)
  EXPECT_GT(inkIn(15, 35), 20);
  EXPECT_GT(inkIn(65, 85), 20);

  // The same glyphs measured with the Latin face alone would be blank boxes; the fallback
  // makes the string as wide as real ideographs.
  host::TextStyle style;
  style.pixelSize = 30;
  EXPECT_GT(host::TextRenderer::Measure("\xE6\x97\xA5\xE6\x9C\xAC", style).width, 40);

  struct Clip : host::UISprite {
    bool ClipRect(host::WorldRect& out) const override {
      out = worldRect();
      return true;
    }
  };
  auto* view = host::ui::Create<Clip>(rootObject, "view");
  view->size = {50, 50};
  view->color = host::Color::Black();
  view->gameObject().localPosition = {0, 0, 0};
  auto* inner = host::ui::Create<host::UISprite>(&view->gameObject(), "inner");
  inner->size = {200, 20};
  inner->color = {0, 1, 0, 1};
  label->gameObject().SetActive(false);
  jp->gameObject().SetActive(false);
  Frames(1);
  EXPECT_GT(Pixel(100, 50).g, 200);
  EXPECT_EQ(Pixel(10, 50).g, 0);  // cut off by the view
}

TEST_F(UiRenderTest, SteadyFramesReuseTextAndAllocateNothing) {
  std::vector<host::Label*> labels;
  for (int i = 0; i < 20; ++i) {
    auto* l = host::ui::Create<host::Label>(rootObject, "label");
    l->size = {100, 10};
    l->fontSize = 8;
    l->SetText("Label " + std::to_string(i % 10));
    labels.push_back(l);
    auto* s = host::ui::Create<host::UISprite>(rootObject, "sprite");
    s->size = {10, 10};
    s->SetRounded({1, 0, 0, 0.5f}, 3);
  }
  auto* view = host::ui::Create<host::ScrollView>(rootObject, "view");
  view->size = {100, 50};
  auto* content = world().CreateObject("content", &view->gameObject());
  content->layer = host::kUILayer;
  view->content = content;
  auto* wrap = content->AddComponent<host::WrapContent>();
  wrap->itemSize = 10;
  wrap->minIndex = -49;
  for (int i = 0; i < 7; ++i) host::ui::Create<host::UISprite>(content, "row")->size = {100, 9};

  Frames(10);
  host::TextCache* cache = host::Renderer::Instance().textCache();
  const auto rendered = cache->renders();
  EXPECT_EQ(rendered, 10u) << "identical texts share one texture";
  testing_support::AllocationCounter::Start();
  Frames(60);
  testing_support::AllocationCounter::Stop();
  EXPECT_EQ(testing_support::AllocationCounter::Allocations(), 0);
  EXPECT_EQ(cache->renders(), rendered);

  labels[0]->SetText("changed");
  Frames(2);
  EXPECT_EQ(cache->renders(), rendered + 1);
}

TEST_F(RenderTest, ScreenshotWritesThePixelsOfTheFrame) {
  Quad({0, 0, 0}, {0, 1, 0, 1}, {4, 2});
  const auto path = dataDir / "shots" / "frame.png";
  std::string result = "not called";
  host::Renderer::Instance().RequestScreenshot(path, [&](const std::string& e) { result = e; });
  Frames(1);
  EXPECT_EQ(result, "");
  SDL_Surface* s = IMG_Load(path.c_str());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 200);
  EXPECT_EQ(s->h, 100);
  SDL_FreeSurface(s);
  EXPECT_NE(host::Renderer::Instance().SaveScreenshotNow("/proc/forbidden/x.png"), "");
}

TEST_F(RenderTest, TallAndFullScreenShapesKeepTheirLookInAFractionOfTheMemory) {
  const host::Color red{1, 0, 0, 1};
  const host::Color blue{0, 0, 1, 1};
  // A long tile: 50 x 95 pixels, corners of 10, red at the top to blue at the bottom.
  auto* tile = Quad({0, 0, 0}, red, {1.0f, 1.9f});
  tile->style.kind = host::ShapeKind::Rounded;
  tile->style.cornerRadius = 0.2f;
  tile->style.gradient = true;
  tile->style.gradientColor = blue;
  Frames(1);
  host::RenderDevice& device = *host::Renderer::Instance().device();
  EXPECT_LT(device.shapeBytes(), 50u * 95u * 4u / 2u) << "baked as corners and one strip";
  const int top = 3;  // rows 3 to 97
  const int rows = 95;
  for (const int y : {top, 20, 50, 80, top + rows - 1}) {
    const float t = static_cast<float>(y - top) / static_cast<float>(rows - 1);
    for (const int x : {76, 100, 123}) {
      if ((y == top || y == top + rows - 1) && x != 100) continue;  // the corners are cut
      const Rgb p = Pixel(x, y);
      EXPECT_NEAR(p.r, 255.0f * (1.0f - t), 6.0f) << x << "," << y;
      EXPECT_NEAR(p.b, 255.0f * t, 6.0f) << x << "," << y;
    }
  }
  EXPECT_LT(Pixel(75, top).r, 60) << "top-left corner cut away";
  EXPECT_LT(Pixel(124, top + rows - 1).b, 60) << "bottom-right corner cut away";

  // A backdrop over the whole screen: one column of pixels, stretched.
  tile->gameObject().SetActive(false);
  const std::size_t before = device.shapeBytes();
  Quad({0, 0, 0}, {1, 1, 1, 1}, {4, 2});  // white under the backdrop
  auto* sky = Quad({0, 0, 0}, red, {4, 2});
  sky->style.kind = host::ShapeKind::Gradient;
  sky->style.gradientColor = blue;
  Frames(1);
  EXPECT_EQ(device.shapeBytes() - before, 100u * 4u);
  for (const int y : {0, 50, 99}) {
    for (const int x : {0, 199}) {
      const Rgb p = Pixel(x, y);
      EXPECT_NEAR(p.r, 255.0f * (1.0f - static_cast<float>(y) / 99.0f), 3.0f) << x << "," << y;
    }
  }
  // Faded, it blends with what is under it (the fast unblended copy is for opaque shapes only).
  sky->alpha = 0.5f;
  Frames(1);
  const Rgb faded = Pixel(100, 0);
  EXPECT_NEAR(faded.r, 255, 3);
  EXPECT_NEAR(faded.g, 128, 4);
  EXPECT_NEAR(faded.b, 128, 4);
}

TEST_F(UiRenderTest, ATextThatChangesEveryFrameKeepsTheTextCacheSmall) {
  auto* steady = host::ui::Create<host::Label>(rootObject, "steady");
  steady->size = {200, 20};
  steady->fontSize = 12;
  steady->SetText("Best 1234");
  auto* score = host::ui::Create<host::Label>(rootObject, "score");
  score->size = {200, 40};
  score->fontSize = 30;
  score->gameObject().localPosition = {0, 30, 0};
  host::TextCache& cache = *host::Renderer::Instance().textCache();
  // Like a score going up with every press, for ten seconds: old texts go by age.
  for (int i = 0; i < 600; ++i) {
    score->SetText(std::to_string(i));
    Frames(1);
  }
  EXPECT_LE(cache.size(), 125u);
  const std::uint64_t rendered = cache.renders();
  EXPECT_EQ(rendered, 601u) << "the steady text was never dropped";

  // A byte budget holds even when texts change faster than they age.
  const std::size_t budget = 40u << 10;
  cache.SetByteBudget(budget);
  for (int i = 0; i < 300; ++i) {
    score->SetText("score " + std::to_string(i));
    Frames(1);
    ASSERT_LE(cache.bytes(), budget) << i;
  }
  EXPECT_EQ(cache.renders(), rendered + 300) << "what is on screen stays cached";
}

}  // namespace
