// The game's own art: vector icons rendered per size, covers painted from titles, and the fonts
// that draw Latin text the same way in every language (icons on screen: RenderTest).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/render/CoverArt.hpp"
#include "host/render/IconLibrary.hpp"
#include "host/render/TextRenderer.hpp"

namespace {

using host::CoverArt;
using host::Icon;
using host::IconLibrary;

// Reads the pixel as one 32-bit value and takes its top byte, so the surface must hold four bytes
// a pixel with alpha in the highest eight bits. The coordinates are not checked; callers stay
// inside the surface.
Uint8 AlphaAt(SDL_Surface* s, int x, int y) {
  // The pitch counts bytes, not pixels, so the row is found with a byte pointer before the cast to
  // 32-bit pixels.
  const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
  return static_cast<Uint8>(reinterpret_cast<const Uint32*>(row)[x] >> 24);
}

// Pixels more than half opaque count as ink, which lets antialiased edges round either way instead
// of all adding to the area.
int OpaquePixels(SDL_Surface* s) {
  int n = 0;
  for (int y = 0; y < s->h; ++y) {
    for (int x = 0; x < s->w; ++x) n += AlphaAt(s, x, y) > 128 ? 1 : 0;
  }
  return n;
}

// The icon test walks this list, so a new icon is covered there only once it is added here.
constexpr Icon kIcons[] = {Icon::Star, Icon::Crown, Icon::Diamond, Icon::Heart,
                           Icon::Coin, Icon::Gift,  Icon::Note,    Icon::Close};

TEST(IconLibraryTest, EveryIconIsRenderedCrispAtTheSizeItIsShown) {
  IconLibrary& icons = IconLibrary::Instance();
  for (const Icon icon : kIcons) {
    SCOPED_TRACE(std::string(IconLibrary::Name(icon)));
    ASSERT_FALSE(IconLibrary::Source(icon).empty()) << "content/ui/icons has its SVG";
    host::Image* small = icons.At(icon, 16);
    host::Image* large = icons.At(icon, 160);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(small->width(), 16);
    EXPECT_EQ(large->width(), 160);
    // Comparing pointers, not pixels, shows that the second request got the stored image back.
    EXPECT_EQ(icons.At(icon, 160), large) << "one rendering per size";
    // The picture covers the same share of the square at both sizes...
    const double smallShare = OpaquePixels(small->surface()) / 256.0;
    // 25600 is 160 x 160, as 256 is 16 x 16: each count becomes a share of its own square, and the
    // two can be compared.
    const double largeShare = OpaquePixels(large->surface()) / 25600.0;
    // Without this floor of 5120 pixels, two blank pictures would agree and pass the next check.
    EXPECT_GT(largeShare, 0.2);
    EXPECT_NEAR(largeShare, smallShare, 0.12);
    // ...and its outline stays sharp: an enlarged small picture would fade over ten pixels.
    int soft = 0;
    // Row 80 crosses the middle of the picture. Each crossing of a sharp outline leaves only a
    // pixel or two of partial alpha, so eight leaves room for several crossings.
    for (int x = 0; x < 160; ++x) {
      const Uint8 a = AlphaAt(large->surface(), x, 80);
      soft += (a > 16 && a < 240) ? 1 : 0;
    }
    EXPECT_LE(soft, 8);
  }
  EXPECT_EQ(icons.At(Icon::Star, 0), nullptr);
  // An oversized request is cut down to the largest side, while zero gives no image.
  EXPECT_EQ(icons.At(Icon::Star, 4096)->width(), IconLibrary::kMaxSide);
}

TEST(IconLibraryTest, AnIconWithoutAPictureRendersNothing) {
  EXPECT_EQ(IconLibrary::Render("empty", "", 32), nullptr);
  // The source is a real icon's here, so the zero side alone accounts for the null.
  EXPECT_EQ(IconLibrary::Render("star", IconLibrary::Source(Icon::Star), 0), nullptr);
}

TEST(CoverArtTest, TheSameTitleGetsTheSamePictureAndOtherTitlesOthers) {
  // Each call hands back a surface the test must free, unlike the image from For further down,
  // which is kept.
  auto paint = [](std::string_view title) { return CoverArt::Paint(title, 64); };
  SDL_Surface* a = paint("Lullaby");
  SDL_Surface* again = paint("  lullaby ");
  SDL_Surface* other = paint("Ode to Joy");
  SDL_Surface* own = paint("\xE5\xA4\x9C\xE3\x81\xAB\xE9\xA7\x86\xE3\x81\x91\xE3\x82\x8B.mp3");
  ASSERT_TRUE(a && again && other && own);
  // All four covers have the same side, so one byte count of 64 full rows serves each comparison.
  const std::size_t bytes = static_cast<std::size_t>(a->pitch) * 64;
  EXPECT_EQ(std::memcmp(a->pixels, again->pixels, bytes), 0) << "case and spaces do not matter";
  EXPECT_NE(std::memcmp(a->pixels, other->pixels, bytes), 0);
  EXPECT_NE(std::memcmp(a->pixels, own->pixels, bytes), 0);
  // The repeated cover is left out because its bytes already matched the first.
  for (SDL_Surface* s : {a, other, own}) {
    EXPECT_EQ(AlphaAt(s, 0, 0), 0) << "rounded corners";
    EXPECT_EQ(AlphaAt(s, 63, 63), 0);
    // Five rows below the middle of the top edge the cover must be solid, so only the corners may
    // be cut.
    EXPECT_EQ(AlphaAt(s, 32, 5), 255);
    EXPECT_EQ(AlphaAt(s, 32, 32), 255);
  }
  for (SDL_Surface* s : {a, again, other, own}) SDL_FreeSurface(s);
  EXPECT_EQ(CoverArt::Paint("tiny", 2), nullptr);

  host::Image* kept = CoverArt::Instance().For("Lullaby");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->width(), CoverArt::kSide);
  EXPECT_EQ(CoverArt::Instance().For("Lullaby"), kept);
}

TEST(FontLibraryTest, LatinTextLooksTheSameInTheLatinAndTheWideLanguagesFont) {
  host::FontLibrary& fonts = host::FontLibrary::Instance();
  const host::FontId latin = fonts.LoadResource("Fonts/FontFutura");
  const host::FontId wide = fonts.LoadResource("Fonts/fontArial");
  ASSERT_NE(latin, host::kNoFont);
  ASSERT_NE(wide, host::kNoFont);
  auto render = [](host::FontId font, std::string_view text) {
    host::TextStyle style;
    style.font = font;
    // Everything else in the style keeps its default, leaving the font as the one difference
    // between the two pictures.
    style.pixelSize = 40;
    return host::TextRenderer::Render(text, style);
  };
  // The in-run score and every Latin word: the same faces whatever the language.
  SDL_Surface* a = render(latin, "Score 12345");
  SDL_Surface* b = render(wide, "Score 12345");
  ASSERT_TRUE(a && b);
  // The sizes must match before the bytes are compared, since the length comes from the first
  // surface and is also read from the second.
  ASSERT_EQ(a->w, b->w);
  ASSERT_EQ(a->h, b->h);
  EXPECT_EQ(std::memcmp(a->pixels, b->pixels, static_cast<std::size_t>(a->pitch) * a->h), 0);
  SDL_FreeSurface(a);
  SDL_FreeSurface(b);
  // Japanese still finds its glyphs in the wide face behind them.
  const host::TextSize kana = host::TextRenderer::Measure("\xE3\x83\x8D\xE3\x83\x83\xE3\x83\x88",
                                                          {wide, 40, 0, host::HAlign::Left});
  // Three full-width characters at size 40 would come to about 120, so 60 is a loose lower bound.
  EXPECT_GT(kana.width, 60);
  const auto& faces = fonts.Faces(latin, 40);
  ASSERT_FALSE(faces.empty());
  // The family name is checked only where this font file is found; elsewhere the test ends with a
  // non-empty face list.
  if (!host::FontLibrary::FindFontFile("Inter-Medium.otf").empty()) {
    EXPECT_STREQ(TTF_FontFaceFamilyName(faces.front()), "Inter");
  }
}

}  // namespace
