// Starts the analytics, ads and sharing services (their providers are in HouseProviders).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "host/ads/Types.hpp"

class SocialPost;

struct HouseServicesOptions {
  bool noAds = false;                   // --no-ads: this run only, the setting is left as it is
  std::filesystem::path contentFolder;  // the content pack (song audio for previews)
};

class HouseServices {
 public:
  // Once, after the scene stack and the sound are up.
  static void Start(const HouseServicesOptions& options);
  // The share component of the result screen (made beside its share button), or none while
  // that screen has not been built.
  static SocialPost* ResultShare();
  // The house cards advertise a song the player can still unlock, else the game itself.
  static std::optional<host::HouseAdCard> SongCard(std::string_view unit);
  // The preview's sound on the menu music's own source, and the menu music back after it.
  static void PlayPreview(const std::shared_ptr<host::AudioClip>& clip);
  static void StopPreview();
  // Whether a run is on (nothing is sent to an analytics backend then).
  static bool InRun();
};
