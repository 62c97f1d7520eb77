// Records of the house ad network: what a banner or a full-screen card advertises, and the song
// preview a reward "video" plays.
#pragma once

#include <memory>
#include <string>

#include "host/audio/AudioClip.hpp"
#include "host/core/Math.hpp"

namespace host {

// A banner strip or a full-screen card.
struct HouseAdCard {
  std::string title;
  std::string text;
  std::string buttonText;
  std::string url;  // opened by the card's button; empty: the button only closes
  Color accent{0.30f, 0.45f, 0.95f, 1.0f};
};

// A reward "video": a few seconds of a song, its title and a cover.
struct HousePreview {
  std::string title;
  std::string artist;
  std::string coverLetter;  // drawn on the cover
  Color coverTop{0.45f, 0.30f, 0.85f, 1.0f};
  Color coverBottom{0.95f, 0.40f, 0.55f, 1.0f};
  std::shared_ptr<AudioClip> clip;  // the preview's audio; may be null (then silent)
  float seconds = 15.0f;
};

}  // namespace host
