// Picture decoding and PNG encoding through SDL_image, all in memory.
#include "loader/Texture2D.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace {

// An SDL stream that appends everything written to a string.
struct StringSink {
  // Write-only stream callbacks for EncodeToPNG: size and seek answer -1 because neither is
  // supported, and reads deliver nothing.
  static Sint64 Size(SDL_RWops*) { return -1; }
  static Sint64 Seek(SDL_RWops*, Sint64, int) { return -1; }
  static size_t Read(SDL_RWops*, void*, size_t, size_t) { return 0; }
  static size_t Write(SDL_RWops* ops, const void* data, size_t size, size_t count) {
    auto* out = static_cast<std::string*>(ops->hidden.unknown.data1);
    out->append(static_cast<const char*>(data), size * count);
    // SDL expects the number of objects written, not bytes; a smaller number than count would
    // signal an error.
    return count;
  }
  static int Close(SDL_RWops* ops) {
    // The stream object came from SDL_AllocRW, so closing has to release it. The string belongs to
    // the caller and is left alone.
    SDL_FreeRW(ops);
    return 0;
  }
};

}  // namespace

Texture2D::Texture2D(int width, int height, std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), rgba_(std::move(rgba)) {}

Result<std::shared_ptr<Texture2D>> Texture2D::FromImageBytes(std::string_view bytes) {
  auto fail = [](std::string why) {
    return Result<std::shared_ptr<Texture2D>>::Fail(std::move(why));
  };
  if (bytes.empty()) return fail("the picture is empty");
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (source == nullptr) return fail(SDL_GetError());
  // The 1 makes SDL_image close the stream, on failure too, so it is not freed here. The stream
  // only borrows the bytes, which must stay alive until decoding ends.
  SDL_Surface* loaded = IMG_Load_RW(source, 1);
  if (loaded == nullptr)
    return fail(std::string("the picture cannot be decoded: ") + IMG_GetError());
  // RGBA32 puts red, green, blue and alpha in that memory order on any byte order, which PixelAt
  // relies on.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (rgba == nullptr) return fail(SDL_GetError());
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
  SDL_LockSurface(rgba);
  // Copied row by row because a surface's pitch may include padding: a width of 3 needs 12 bytes,
  // but the source rows may lie further apart.
  for (int row = 0; row < rgba->h; ++row) {
    std::memcpy(pixels.data() + static_cast<std::size_t>(row) * rgba->w * 4,
                static_cast<const std::uint8_t*>(rgba->pixels) +
                    static_cast<std::size_t>(row) * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4);
  }
  SDL_UnlockSurface(rgba);
  auto texture = std::make_shared<Texture2D>(rgba->w, rgba->h, std::move(pixels));
  SDL_FreeSurface(rgba);
  return Result<std::shared_ptr<Texture2D>>::Ok(std::move(texture));
}

std::uint32_t Texture2D::PixelAt(int x, int y) const {
  // Outside the picture the result is 0, the same value as a fully transparent black pixel.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  // With a width of 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
  const std::uint8_t* p = rgba_.data() + (static_cast<std::size_t>(y) * width_ + x) * 4;
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

std::optional<std::string> Texture2D::EncodeToPNG() const {
  if (width_ <= 0 || height_ <= 0) return std::nullopt;
  // The surface borrows the pixel buffer, so freeing it later leaves the buffer intact.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba_.data()), width_, height_,
                                         32, width_ * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return std::nullopt;
  std::string out;
  SDL_RWops* sink = SDL_AllocRW();
  if (sink == nullptr) {
    SDL_FreeSurface(surface);
    return std::nullopt;
  }
  sink->type = SDL_RWOPS_UNKNOWN;
  sink->size = &StringSink::Size;
  sink->seek = &StringSink::Seek;
  sink->read = &StringSink::Read;
  sink->write = &StringSink::Write;
  sink->close = &StringSink::Close;
  sink->hidden.unknown.data1 = &out;
  // The final 1 closes the sink during this call, while the string it points to is still alive;
  // only the surface remains to be freed.
  const int result = IMG_SavePNG_RW(surface, sink, 1);
  SDL_FreeSurface(surface);
  if (result != 0 || out.empty()) return std::nullopt;
  return out;
}
