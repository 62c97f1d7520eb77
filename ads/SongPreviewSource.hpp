// The reward videos of the house network: a 15-second preview of a catalogue song the player
// has not unlocked yet, with its title and a cover made from the song.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>

#include "host/ads/Types.hpp"

class ConfigSongDataItem;

class SongPreviewSource {
 public:
  static constexpr float kPreviewSeconds = 15.0f;

  // Where the content pack's song files are (their stored copies in the data folder come first).
  std::filesystem::path contentFolder;

  explicit SongPreviewSource(std::uint64_t seed = std::random_device{}()) : rng_(seed) {}

  // A preview of one locked song chosen at random among those whose audio can be read;
  // nothing when every song is unlocked or none can be played.
  std::optional<host::HousePreview> Next();

  // Whether the player has not unlocked the song: below its level and not bought.
  static bool IsLocked(const ConfigSongDataItem& song);
  // The song's cover colours and letter, the same every time for one song.
  static host::HousePreview Cover(const ConfigSongDataItem& song);
  // Where the preview starts: a quarter in, and never so late that it runs out.
  static float StartSecond(float songSeconds, float previewSeconds);

 private:
  std::optional<std::filesystem::path> AudioOf(const ConfigSongDataItem& song) const;
  std::mt19937_64 rng_;
};
