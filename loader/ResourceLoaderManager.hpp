// In-memory caches of finished downloads, textures and square sprites, and PNG copies of
// textures in the data folder.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "host/core/Singleton.hpp"
#include "loader/Texture2D.hpp"
#include "loader/Types.hpp"

class ResourceLoaderManager : public host::Singleton<ResourceLoaderManager> {
 public:
  // Picture downloads: stall time-out and retries.
  static constexpr float kPictureTimeout = 5.0f;
  static constexpr int kPictureRetries = 3;

  std::map<std::string, WebRequestPtr> dicResourceLoader;
  std::map<std::string, std::shared_ptr<const Texture2D>> dicTextureLoader;
  std::map<std::string, std::shared_ptr<const Sprite>> dicSpriteLoader;

  // The cached finished download of `url`, when it has no error; null otherwise.
  WebRequestPtr GetWWW(const std::string& url) const;
  // Keeps `handle` under `key` (replacing the earlier one) when it is finished without error.
  void AddWWW(const std::string& key, WebRequestPtr handle);
  void ClearWWW(const std::string& url);

  // The texture of the picture at `url`: from the cache, or downloaded and decoded; a failed
  // download or an undecodable picture calls nothing back (and is logged).
  void DownLoadTexture(const std::string& url, TextureCallback callback);
  // The largest centred square of the picture at `url`, pivot in the middle.
  void DownloadSprite(const std::string& url, SpriteCallback callback);
  // The centred square cut of a texture (the rule DownloadSprite uses).
  static std::shared_ptr<const Sprite> SquareSprite(std::shared_ptr<const Texture2D> texture);

  // PNG copies in the data folder; ".png" is added to names that do not contain it. Names that
  // would leave the data folder are refused.
  bool SaveToLocalCacheFile(const Texture2D& texture, std::string_view file) const;
  bool CheckExistCacheFile(std::string_view file) const;
  // "file://" + the copy's path.
  std::string GetPathFileCache(std::string_view file) const;

  // Frees the handle and forgets `url` in all three maps.
  void DisposeWWW(const std::string& url, const WebRequestPtr& handle);
  // Frees and forgets every cached download whose key names an ".mp3" (song audio is big).
  void FreeAudioAndAssetBundle();
  // Frees every cached download and empties all three maps.
  void FreeMemory();

 private:
  static std::string PngName(std::string_view file);
};
