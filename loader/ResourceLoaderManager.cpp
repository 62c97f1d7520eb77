// The picture and download caches: texture decoding, square cuts and PNG cache files.
#include "loader/ResourceLoaderManager.hpp"

#include <exception>

#include "host/core/Log.hpp"
#include "host/net/UrlPolicy.hpp"
#include "loader/DownloadFileUtil.hpp"
#include "player/FileUtilities.hpp"

// Answers picture requests from three maps keyed by address: finished downloads, decoded textures
// and square sprites. DownloadSprite builds on DownLoadTexture, which looks for a decoded texture,
// then for a finished download through GetWWW, and only then asks DownloadFileUtil to fetch. A
// cache hit calls back before the method returns. The PNG methods work apart from the maps and
// agree on file names through PngName. The dispose and free methods drop map entries, but textures
// and sprites still held elsewhere live on through their shared pointers.
WebRequestPtr ResourceLoaderManager::GetWWW(const std::string& url) const {
  if (url.empty()) return nullptr;
  auto it = dicResourceLoader.find(url);
  if (it == dicResourceLoader.end() || !it->second || !it->second->isDone() ||
      !it->second->error().empty()) {
    return nullptr;
  }
  return it->second;
}

void ResourceLoaderManager::AddWWW(const std::string& key, WebRequestPtr handle) {
  // An unfinished or failed handle is dropped here, so it leaves an earlier good entry under the
  // same key untouched.
  if (!handle || !handle->isDone() || !handle->error().empty()) return;
  dicResourceLoader[key] = std::move(handle);
}

void ResourceLoaderManager::ClearWWW(const std::string& url) {
  if (url.empty()) return;
  dicResourceLoader.erase(url);
}

void ResourceLoaderManager::DownLoadTexture(const std::string& url, TextureCallback callback) {
  if (url.empty()) return;
  if (auto it = dicTextureLoader.find(url); it != dicTextureLoader.end()) {
    if (callback) callback(it->second);
    return;
  }
  // Shared by the cached and the downloaded path. A picture that cannot be decoded is not stored,
  // so the next request for it tries again.
  auto decodeAndStore = [this,
                         url](const WebRequestPtr& handle) -> std::shared_ptr<const Texture2D> {
    Result<std::shared_ptr<Texture2D>> decoded = Texture2D::FromImageBytes(handle->bytes());
    if (!decoded) {
      host::Log::Warning("Picture " + url + " cannot be used: " + decoded.Error());
      return nullptr;
    }
    std::shared_ptr<const Texture2D> texture = std::move(decoded).Value();
    dicTextureLoader[url] = texture;
    return texture;
  };
  if (WebRequestPtr handle = GetWWW(url)) {
    if (auto texture = decodeAndStore(handle); texture && callback) callback(texture);
    return;
  }
  DownloadFileUtil::Instance()->OnDownloadFile(
      url,
      [decodeAndStore, callback](WebRequestPtr handle) {
        if (!handle || !handle->error().empty()) return;
        if (auto texture = decodeAndStore(handle); texture && callback) callback(texture);
      },
      {}, kPictureTimeout, kPictureRetries);
}

// The texture must not be null. The longer side is trimmed with integer halves: 300 x 200 gives x
// = 150 - 100 = 50 and a side of 200. A square picture takes the else branch and gets y = 0.
std::shared_ptr<const Sprite> ResourceLoaderManager::SquareSprite(
    std::shared_ptr<const Texture2D> texture) {
  auto sprite = std::make_shared<Sprite>();
  const int w = texture->width();
  const int h = texture->height();
  if (w > h) {
    sprite->x = w / 2 - h / 2;
    sprite->width = sprite->height = h;
  } else {
    sprite->y = h / 2 - w / 2;
    sprite->width = sprite->height = w;
  }
  sprite->texture = std::move(texture);
  return sprite;
}

void ResourceLoaderManager::DownloadSprite(const std::string& url, SpriteCallback callback) {
  if (url.empty()) return;
  if (auto it = dicSpriteLoader.find(url); it != dicSpriteLoader.end()) {
    if (callback) callback(it->second);
    return;
  }
  DownLoadTexture(url, [this, url, callback](std::shared_ptr<const Texture2D> texture) {
    // DownLoadTexture makes no callback when the download or decoding fails, so no sprite is
    // cached then. The sprite shares ownership of its texture and stays usable after the texture
    // map is emptied.
    std::shared_ptr<const Sprite> sprite = SquareSprite(std::move(texture));
    dicSpriteLoader[url] = sprite;
    if (callback) callback(sprite);
  });
}

std::string ResourceLoaderManager::PngName(std::string_view file) {
  std::string name(file);
  // The match may be anywhere in the name: "cover" becomes "cover.png", while "a.png.old" stays as
  // it is.
  if (name.find(".png") == std::string::npos) name += ".png";
  return name;
}

bool ResourceLoaderManager::SaveToLocalCacheFile(const Texture2D& texture,
                                                 std::string_view file) const {
  std::optional<std::string> png = texture.EncodeToPNG();
  if (!png) {
    host::Log::Warning("The picture cannot be saved as PNG: " + std::string(file));
    return false;
  }
  return FileUtilities::SaveFile(*png, PngName(file)).has_value();
}

bool ResourceLoaderManager::CheckExistCacheFile(std::string_view file) const {
  return FileUtilities::IsFileExist(PngName(file));
}

std::string ResourceLoaderManager::GetPathFileCache(std::string_view file) const {
  std::optional<std::filesystem::path> path = FileUtilities::Resolve(PngName(file), false);
  if (!path) return {};
  return host::net::UrlPolicy::FileUrl(*path);
}

void ResourceLoaderManager::DisposeWWW(const std::string& url, const WebRequestPtr& handle) {
  try {
    // The handle passed in is the one disposed; the entries under the address are erased whether
    // or not they hold that same handle.
    if (handle) handle->Dispose();
    dicResourceLoader.erase(url);
    dicTextureLoader.erase(url);
    dicSpriteLoader.erase(url);
  } catch (const std::exception& e) {
    host::Log::Warning("Unload Resource Exception:" + url + e.what());
  }
}

void ResourceLoaderManager::FreeAudioAndAssetBundle() {
  try {
    for (auto it = dicResourceLoader.begin(); it != dicResourceLoader.end();) {
      if (it->first.find(".mp3") != std::string::npos) {
        if (it->second) it->second->Dispose();
        // erase returns the next iterator; advancing the erased one would be undefined.
        it = dicResourceLoader.erase(it);
      } else {
        ++it;
      }
    }
  } catch (const std::exception& e) {
    host::Log::Warning(std::string("Unload Resource Exception:") + e.what());
  }
}

void ResourceLoaderManager::FreeMemory() {
  try {
    // Dispose comes before clear because other owners may share a handle, and dropping only the
    // map's share would then not free it.
    for (auto& [url, handle] : dicResourceLoader) {
      if (handle) handle->Dispose();
    }
    dicResourceLoader.clear();
    dicTextureLoader.clear();
    dicSpriteLoader.clear();
  } catch (const std::exception& e) {
    host::Log::Warning(std::string("Unload Resource Exception:") + e.what());
  }
}
