// Cover painting: a two-colour gradient, soft rings and a band, and a note, all from the title.
#include "host/render/CoverArt.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "host/render/IconLibrary.hpp"

namespace host {
namespace {

// Paints a square cover picture from a title and keeps one image per title. The title is hashed to
// a seed, the seed feeds a number sequence, and the colours, rings and band are drawn from that
// sequence, so the same title gives the same art. The order of the draws is part of the result:
// adding or moving one changes every value drawn after it. The painted surface is then wrapped in
// an image that the cache owns.
struct Rgb {
  float r, g, b;
};

// Hue in turns, saturation and value in 0..1.
Rgb FromHsv(float h, float s, float v) {
  // Wraps the hue, since the second colour's hue can pass 1. For example 1.25 becomes 0.25, so i
  // is 1 and f is 0.5; with s and v at 1 the result is (0.5, 1, 0).
  h = h - std::floor(h);
  const float i = std::floor(h * 6.0f);
  const float f = h * 6.0f - i;
  const float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
  switch (static_cast<int>(i) % 6) {
    case 0:
      return {v, t, p};
    case 1:
      return {q, v, p};
    case 2:
      return {p, v, t};
    case 3:
      return {p, q, v};
    case 4:
      return {t, p, v};
    default:
      return {v, p, q};
  }
}

// A small deterministic sequence (splitmix64) from the title's seed.
class Sequence {
 public:
  explicit Sequence(std::uint64_t seed) : state_(seed) {}
  float Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
    return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
  }

 private:
  std::uint64_t state_;
};

float Mix(float a, float b, float t) {
  return a + (b - a) * t;
}

}  // namespace

// Outer spaces and letter case do not count, so " Song " and "song" get the same art. The casts to
// unsigned char are needed because isspace and tolower are undefined for negative values.
std::uint64_t CoverArt::Seed(std::string_view title) {
  while (!title.empty() && std::isspace(static_cast<unsigned char>(title.front()))) {
    title.remove_prefix(1);
  }
  while (!title.empty() && std::isspace(static_cast<unsigned char>(title.back()))) {
    title.remove_suffix(1);
  }
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (const char c : title) {
    h ^= static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
    h *= 1099511628211ull;
  }
  return h;
}

// The caller owns the returned surface. Sides under 8 pixels and a failed allocation give nullptr.
SDL_Surface* CoverArt::Paint(std::string_view title, int side) {
  if (side < 8) return nullptr;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
  if (out == nullptr) return nullptr;
  Sequence seq(Seed(title));
  const float hue = seq.Next();
  const float hue2 = hue + 0.12f + 0.25f * seq.Next();
  const Rgb top = FromHsv(hue, 0.55f + 0.3f * seq.Next(), 0.85f);
  const Rgb bottom = FromHsv(hue2, 0.7f, 0.35f + 0.2f * seq.Next());
  const float angle = seq.Next() * 6.2832f;
  const float ax = std::cos(angle), ay = std::sin(angle);
  // Positions and sizes are fractions of the side, so the design is the same at any size.
  struct Ring {
    float x, y, radius, width, light;
  };
  Ring rings[4];
  for (Ring& r : rings) {
    // A braced list is evaluated left to right, which fixes which draw goes to which field.
    r = {seq.Next(), seq.Next(), 0.15f + 0.45f * seq.Next(), 0.02f + 0.06f * seq.Next(),
         0.10f + 0.18f * seq.Next()};
  }
  const float bandAt = 0.3f + 0.4f * seq.Next();
  const float bandSlope = seq.Next() - 0.5f;
  const float corner = 0.14f * static_cast<float>(side);
  auto* pixels = static_cast<Uint32*>(out->pixels);
  const int pitch = out->pitch / 4;
  for (int py = 0; py < side; ++py) {
    for (int px = 0; px < side; ++px) {
      const float u = (static_cast<float>(px) + 0.5f) / static_cast<float>(side);
      const float v = (static_cast<float>(py) + 0.5f) / static_cast<float>(side);
      // Projects the pixel on the gradient's direction: the centre gives 0.5, and a corner can
      // reach about 1.2 at 45 degrees, hence the clamp.
      const float t = std::clamp(0.5f + (u - 0.5f) * ax + (v - 0.5f) * ay, 0.0f, 1.0f);
      Rgb c{Mix(top.r, bottom.r, t), Mix(top.g, bottom.g, t), Mix(top.b, bottom.b, t)};
      float light = 0.0f;
      for (const Ring& r : rings) {
        const float d = std::hypot(u - r.x, v - r.y);
        const float edge = std::fabs(d - r.radius) / r.width;
        // Brightest on the radius and fading to nothing one width away on either side; half a
        // width off leaves 0.75 of the light.
        if (edge < 1.0f) light += r.light * (1.0f - edge * edge);
      }
      const float band = std::fabs(v - (bandAt + bandSlope * (u - 0.5f)));
      if (band < 0.08f) light += 0.12f * (1.0f - band / 0.08f);
      // The cap keeps overlapping rings from pushing a channel past 1, which would spill into the
      // neighbouring colour's bits when packed.
      c = {Mix(c.r, 1.0f, std::min(light, 0.6f)), Mix(c.g, 1.0f, std::min(light, 0.6f)),
           Mix(c.b, 1.0f, std::min(light, 0.6f))};
      // Rounded corners with a soft edge.
      const float fx = static_cast<float>(px) + 0.5f, fy = static_cast<float>(py) + 0.5f;
      const float s = static_cast<float>(side);
      // The nearest point of the square inset by the corner radius. Along straight edges the
      // distance stays within the radius and the pixel is opaque; only the corners fade.
      const float cx = std::clamp(fx, corner, s - corner), cy = std::clamp(fy, corner, s - corner);
      const float outside = std::hypot(fx - cx, fy - cy) - corner;
      const float alpha = std::clamp(0.5f - outside, 0.0f, 1.0f);
      pixels[py * pitch + px] = (static_cast<Uint32>(alpha * 255.0f + 0.5f) << 24) |
                                (static_cast<Uint32>(c.r * 255.0f + 0.5f) << 16) |
                                (static_cast<Uint32>(c.g * 255.0f + 0.5f) << 8) |
                                static_cast<Uint32>(c.b * 255.0f + 0.5f);
    }
  }
  // The note in the middle, white over the art.
  const int noteSide = side * 9 / 20;
  if (auto note = IconLibrary::Render("note", IconLibrary::Source(Icon::Note), noteSide)) {
    SDL_Surface* src = note->surface();
    if (src != nullptr) {
      SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
      SDL_SetSurfaceAlphaMod(src, 230);
      SDL_Rect at{(side - noteSide) / 2, (side - noteSide) / 2, noteSide, noteSide};
      SDL_BlitSurface(src, nullptr, out, &at);
    }
  }
  return out;
}

// The cache keeps ownership of the image. A failed painting is not stored, so the next call tries
// again.
Image* CoverArt::For(std::string_view title) {
  if (auto it = covers_.find(title); it != covers_.end()) return it->second.get();
  SDL_Surface* painted = Paint(title, kSide);
  if (painted == nullptr) return nullptr;
  auto image = std::make_unique<Image>("cover:" + std::string(title), painted);
  image->smooth = true;
  return covers_.emplace(std::string(title), std::move(image)).first->second.get();
}

void CoverArt::ReleaseTextures() {
  // Entries stay in the cache, so pointers handed out by For remain valid.
  for (auto& [title, image] : covers_) image->ReleaseTexture();
}

}  // namespace host
