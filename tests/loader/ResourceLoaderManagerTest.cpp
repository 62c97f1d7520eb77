// The picture caches: square sprites, texture and download caches, PNG cache files.
#include <gtest/gtest.h>

#include "host/core/AtomicFile.hpp"
#include "host/net/HttpClient.hpp"
#include "host/net/UrlPolicy.hpp"
#include "loader/ResourceLoaderManager.hpp"
#include "tests/loader/LoaderFixture.hpp"

namespace fs = std::filesystem;

namespace loader_test {
namespace {

// Every pixel says where it is: red = x, green = y, blue 7, opaque.
Texture2D Gradient(int width, int height) {
  // Four bytes per pixel, row after row. Widening to size_t comes first, so the product is not
  // computed in int.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
      // The cast wraps at 256, so x = 299 is stored as 43. Coordinates below 256, such as those
      // the tests compare, are stored exactly.
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(y);
      p[2] = 7;
      p[3] = 255;
    }
  }
  return Texture2D(width, height, std::move(rgba));
}

// Adds pictures made on the spot to the fixture's server, so a test knows the size and the pixels
// of what the manager downloads.
class ResourceLoaderManagerTest : public LoaderFixture {
 protected:
  std::string ServePicture(const std::string& path, int width, int height) {
    std::optional<std::string> png = Gradient(width, height).EncodeToPNG();
    EXPECT_TRUE(png.has_value());
    // EXPECT does not stop the helper, so a failed encoding serves an empty body instead of
    // reading an empty optional.
    server->ServeBytes(path, png.value_or(""));
    return server->Url(path);
  }
};

TEST_F(ResourceLoaderManagerTest, SpritesAreTheLargestCentredSquare) {
  struct Case {
    int width, height, x, y, side;
  };
  // The side is the shorter dimension, and the offset is half of what is left over, rounded down:
  // 300x200 leaves 100, so x is 50, and 200x301 leaves 101, so y is 50 too.
  const Case cases[] = {
      {300, 200, 50, 0, 200},
      {200, 301, 0, 50, 200},
      {64, 64, 0, 0, 64},
      {201, 100, 50, 0, 100},
  };
  ResourceLoaderManager& manager = ResourceLoaderManager::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    // The size is part of the path because the manager remembers pictures by URL. With one shared
    // path, a later case would get the picture of an earlier one.
    const std::string url =
        ServePicture("/pic" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png",
                     c.width, c.height);
    std::shared_ptr<const Sprite> sprite;
    manager.DownloadSprite(url, [&](std::shared_ptr<const Sprite> s) { sprite = std::move(s); });
    // The download needs frames to finish. ASSERT ends the test on a timeout, because the lines
    // below dereference the sprite.
    ASSERT_TRUE(RunUntil([&] { return sprite != nullptr; }));
    EXPECT_EQ(sprite->x, c.x);
    EXPECT_EQ(sprite->y, c.y);
    EXPECT_EQ(sprite->width, c.side);
    EXPECT_EQ(sprite->height, c.side);
    EXPECT_FLOAT_EQ(sprite->pivotX, 0.5f);
    EXPECT_FLOAT_EQ(sprite->pivotY, 0.5f);
    ASSERT_NE(sprite->texture, nullptr);
    EXPECT_EQ(sprite->texture->width(), c.width);
    // The picture came through the PNG round trip intact.
    EXPECT_EQ(sprite->texture->PixelAt(c.x, c.y),
              (std::uint32_t{static_cast<std::uint8_t>(c.x)} << 24) |
                  (std::uint32_t{static_cast<std::uint8_t>(c.y)} << 16) | 0x07FFu);
  }
}

TEST_F(ResourceLoaderManagerTest, APictureIsDownloadedOncePerRun) {
  ResourceLoaderManager& manager = ResourceLoaderManager::Instance();
  const std::string url = ServePicture("/avatar.png", 40, 30);
  int textures = 0;
  std::shared_ptr<const Texture2D> first;
  manager.DownLoadTexture(url, [&](std::shared_ptr<const Texture2D> t) {
    ++textures;
    first = t;
  });
  // Waits for the first download to finish, so that the requests below find the texture already in
  // the map.
  ASSERT_TRUE(RunUntil([&] { return textures == 1; }));
  std::shared_ptr<const Texture2D> again;
  manager.DownLoadTexture(url, [&](std::shared_ptr<const Texture2D> t) { again = t; });
  EXPECT_EQ(again, first);  // at once, from the map
  std::shared_ptr<const Sprite> sprite1, sprite2;
  // No frame runs between these two calls and the checks, so both sprites must arrive during the
  // call itself. They are one shared object, and the request count of 1 shows that they reuse the
  // downloaded picture.
  manager.DownloadSprite(url, [&](std::shared_ptr<const Sprite> s) { sprite1 = s; });
  manager.DownloadSprite(url, [&](std::shared_ptr<const Sprite> s) { sprite2 = s; });
  EXPECT_NE(sprite1, nullptr);
  EXPECT_EQ(sprite1, sprite2);
  EXPECT_EQ(server->RequestCount("/avatar.png"), 1);

  // Disposing of a URL has to clear its texture and sprite along with the download, or the next
  // request would still be answered with the old picture.
  manager.DisposeWWW(url, manager.GetWWW(url));
  EXPECT_TRUE(manager.dicTextureLoader.empty());
  EXPECT_TRUE(manager.dicSpriteLoader.empty());
  EXPECT_EQ(manager.GetWWW(url), nullptr);
}

TEST_F(ResourceLoaderManagerTest, BrokenPicturesAndFailedDownloadsCallNothingBack) {
  ResourceLoaderManager& manager = ResourceLoaderManager::Instance();
  server->ServeBytes("/junk.png", "not a picture");
  server->AnswerStatus("/gone.png", 404);
  // One counter serves all three requests: bytes that are no picture, a 404 answer and an empty
  // URL. Any callback at all makes the test fail.
  int calls = 0;
  manager.DownLoadTexture(server->Url("/junk.png"), [&](auto) { ++calls; });
  manager.DownloadSprite(server->Url("/gone.png"), [&](auto) { ++calls; });
  manager.DownLoadTexture("", [&](auto) { ++calls; });
  // The failing URL is asked for four times, the first try and three more. Waiting for the fourth
  // makes sure the retries are used up.
  ASSERT_TRUE(RunUntil([&] { return server->RequestCount("/gone.png") == 4; }));
  // The server has counted the fourth request, but the client may not have handled its answer yet.
  // The extra frames give a late callback time to show itself.
  RunFor(std::chrono::milliseconds(200));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(log.Contains("cannot be used"));
  EXPECT_TRUE(manager.dicTextureLoader.empty());
}

TEST_F(ResourceLoaderManagerTest, TheDownloadCacheKeepsOnlyFinishedDownloadsWithoutError) {
  ResourceLoaderManager& manager = ResourceLoaderManager::Instance();
  server->AnswerStatus("/bad", 500);
  // The songs come from the pack folder that the fixture serves, while /bad is set to answer 500.
  auto good = host::net::HttpClient::Get(server->Url("/songs/lullaby.mid"));
  auto bad = host::net::HttpClient::Get(server->Url("/bad"));
  auto running = host::net::HttpClient::Get(server->Url("/songs/lullaby.mp3"));
  ASSERT_TRUE(RunUntil([&] { return good->isDone() && bad->isDone(); }));
  manager.AddWWW("good", good);
  manager.AddWWW("bad", bad);
  manager.AddWWW("none", nullptr);
  // This download may already have finished while the other two were awaited, so the unfinished
  // case is checked only if it is still running.
  if (!running->isDone()) {
    manager.AddWWW("running", running);
    EXPECT_EQ(manager.GetWWW("running"), nullptr);
  }
  EXPECT_EQ(manager.GetWWW("good"), good);
  EXPECT_EQ(manager.GetWWW("bad"), nullptr);
  EXPECT_EQ(manager.GetWWW("none"), nullptr);
  EXPECT_EQ(manager.GetWWW(""), nullptr);
  manager.ClearWWW("good");
  manager.ClearWWW("");
  EXPECT_EQ(manager.GetWWW("good"), nullptr);

  ASSERT_TRUE(RunUntil([&] { return running->isDone(); }));
  // The same cache now holds an .mp3 and a .mid entry. Freeing audio drops the first and keeps the
  // second, and FreeMemory then empties the whole map.
  manager.AddWWW("songs/a.mp3", running);
  manager.AddWWW("songs/a.mid", good);
  manager.FreeAudioAndAssetBundle();
  EXPECT_EQ(manager.GetWWW("songs/a.mp3"), nullptr);
  EXPECT_EQ(manager.GetWWW("songs/a.mid"), good);
  manager.FreeMemory();
  EXPECT_TRUE(manager.dicResourceLoader.empty());
}

TEST_F(ResourceLoaderManagerTest, PngCacheFilesLiveInTheDataFolder) {
  ResourceLoaderManager& manager = ResourceLoaderManager::Instance();
  const Texture2D picture = Gradient(12, 9);
  EXPECT_FALSE(manager.CheckExistCacheFile("avatar"));
  ASSERT_TRUE(manager.SaveToLocalCacheFile(picture, "avatar"));
  EXPECT_TRUE(fs::exists(dataDir / "avatar.png"));
  EXPECT_TRUE(manager.CheckExistCacheFile("avatar"));
  // The extension is optional: both spellings lead to the one file avatar.png.
  EXPECT_TRUE(manager.CheckExistCacheFile("avatar.png"));
  EXPECT_EQ(manager.GetPathFileCache("avatar"),
            host::net::UrlPolicy::FileUrl(dataDir / "avatar.png"));
  auto back = Texture2D::FromImageBytes(host::ReadWholeFile(dataDir / "avatar.png").value());
  ASSERT_TRUE(back) << back.Error();
  // PNG is lossless, so the whole pixel buffers can be compared for equality.
  EXPECT_EQ((*back)->pixels(), picture.pixels());

  // A name that climbs out of the data folder is refused: saving returns false and leaves no file
  // behind, and the path lookup gives an empty string.
  EXPECT_FALSE(manager.SaveToLocalCacheFile(picture, "../outside"));
  EXPECT_FALSE(fs::exists(dataDir.parent_path() / "outside.png"));
  EXPECT_EQ(manager.GetPathFileCache("../outside"), "");
}

}  // namespace
}  // namespace loader_test
