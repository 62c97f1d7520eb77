// Records of the download services and the level loader: the stored-asset database, sprites and
// the callback shapes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "host/net/WebRequest.hpp"
#include "util/JsonDateTime.hpp"
#include "util/JsonSerializer.hpp"

class Texture2D;

// One stored copy of a downloaded file.
struct DownloadedAssetItem {
  std::string url;        // the address as requested (the database key)
  std::string localPath;  // the copy's file name in the data folder (older records: absolute)
  std::int32_t version = 0;
  JsonDateTime dateCreated;  // UTC
};
TILES_JSON_RECORD(DownloadedAssetItem, url, localPath, version, dateCreated);

struct DownloadedAssetDatabase {
  std::map<std::string, DownloadedAssetItem> assets;
};
TILES_JSON_RECORD(DownloadedAssetDatabase, assets);

// A square (or any) cut of a texture; the rectangle is in pixels from the top-left corner.
struct Sprite {
  std::shared_ptr<const Texture2D> texture;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  float pivotX = 0.5f;
  float pivotY = 0.5f;
};

using WebRequestPtr = std::shared_ptr<host::net::WebRequest>;
// A finished download, or null when every attempt stalled.
using DownloadResultCallback = std::function<void(WebRequestPtr)>;
using DownloadProgressCallback = std::function<void(float)>;
using DownloadFailCallback = std::function<void(const std::string&)>;
using TextureCallback = std::function<void(std::shared_ptr<const Texture2D>)>;
using SpriteCallback = std::function<void(std::shared_ptr<const Sprite>)>;
