// A run played in a wide window from process start: the board stands at full height in the
// middle with its lane edges, and the panels beside it show the song and the run's figures,
// which change as the run goes on.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <memory>

#include "tests/journeys/PlayerJourneyFixture.hpp"

namespace journey_test {
namespace {

struct Picture {
  SDL_Surface* surface = nullptr;
  ~Picture() {
    if (surface != nullptr) SDL_FreeSurface(surface);
  }
  Uint32 At(int x, int y) const {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                      y * surface->pitch);
    return row[x];
  }
  static int Light(Uint32 argb) {
    return std::max({(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF});
  }
  // Pixels in the box brighter than the backdrop's darkest text could be mistaken for.
  int BrightIn(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Light(At(x, y)) > 150 ? 1 : 0;
    return n;
  }
  // Pixels lit as text in one picture and not in the other: a redrawn figure, not the
  // backdrop's dim drifting dots.
  int RelitIn(const Picture& other, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        n += (Light(At(x, y)) > 150) != (Light(other.At(x, y)) > 150) ? 1 : 0;
    return n;
  }
};

std::unique_ptr<Picture> Load(const fs::path& file) {
  auto picture = std::make_unique<Picture>();
  SDL_Surface* loaded = IMG_Load(file.c_str());
  if (loaded == nullptr) return picture;
  picture->surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  return picture;
}

TEST_F(PlayerJourney, ARunInAWideWindowShowsTheSidePanelsWithLiveFigures) {
  FirstStart({"--window", "1920x1080"});
  const auto early = tmp / "early.png";
  const auto later = tmp / "later.png";
  Play("wait-scene MainGame within 30\nwait 3\nscreenshot " + early.string() +
           "\nwait 5\nscreenshot " + later.string() + "\nquit\n",
       {"--window", "1920x1080", "--song", "lullaby", "--bot", "perfect", "--no-ads"});
  ASSERT_EQ(child->exitCode(), 0) << child->Describe();
  EXPECT_NE(child->err().find("Side panels shown at 1920x1080"), std::string::npos) << child->err();
  auto first = Load(early);
  auto second = Load(later);
  ASSERT_NE(first->surface, nullptr) << IMG_GetError();
  ASSERT_NE(second->surface, nullptr) << IMG_GetError();
  ASSERT_EQ(second->surface->w, 1920);
  ASSERT_EQ(second->surface->h, 1080);

  // The board is 9:16 at full height: its edges are 1080 * 9/32 = 304 pixels from the middle.
  for (int edge : {960 - 304, 960 + 304}) {
    int lit = 0;
    for (int y = 0; y < 1080; y += 10) {
      int best = 0;
      for (int x = edge - 3; x <= edge + 3; ++x)
        best = std::max(best, Picture::Light(second->At(x, y)));
      lit += best > 110 ? 1 : 0;
    }
    EXPECT_GT(lit, 90) << "no lane edge at x " << edge;
  }
  // The song panel (title, artist, band, loop, best) and the run panel carry text.
  EXPECT_GT(second->BrightIn(40, 100, 620, 460), 2000) << "song panel empty";
  EXPECT_GT(second->BrightIn(1300, 100, 1880, 480), 2000) << "run panel empty";
  // Its figures follow the run: the score, combo and perfect lines are each redrawn between
  // the two pictures (the backdrop's drifting dots light far fewer pixels than a changed digit),
  // while the song's title above stays lit in both.
  struct Row {
    const char* what;
    int y0, y1;
  };
  for (const Row& row : {Row{"score", 120, 180}, Row{"combo", 190, 235}, Row{"perfect", 300, 335}})
    EXPECT_GT(second->RelitIn(*first, 1300, row.y0, 1880, row.y1), 50) << row.what;
  EXPECT_GT(first->BrightIn(40, 115, 620, 180), 800) << "no title";
  EXPECT_GT(second->BrightIn(40, 115, 620, 180), 800) << "no title";
}

}  // namespace
}  // namespace journey_test
