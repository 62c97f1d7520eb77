// Records and constants shared by the menu screens.
#pragma once

#include <cstdint>
#include <string>

// What a song row shows for the player, derived afresh on every refresh.
enum class SongRowState : int {
  LockedLevel = 0,    // level below the unlock level, not bought, no price
  LockedBuyable = 1,  // as above with a diamond price: the buy button shows
  New = 2,            // unlocked, never played
  Played = 3,         // played, no crown yet: its stars
  Crowned = 4,        // at least one crown: its crowns, stars hidden
};

// What the feedback form shows and the backend class its text is saved under.
struct FeedbackDataModel {
  std::string title;
  std::string subtitle;
  std::string buttonLabel;
  std::string type;
};

namespace menus {
// A feedback text shorter than this many characters is not sent.
constexpr std::size_t kMinFeedbackLength = 6;
// Longest feedback text the form takes, in characters.
constexpr int kMaxFeedbackLength = 1000;
// Seconds a heart takes to fly to the favourites tab, and each half of the tab's pulse.
constexpr float kHeartFlightSeconds = 0.3f;
constexpr float kHeartPulseSeconds = 0.25f;
// Seconds before the favourites tab rebuilds after a song left it.
constexpr float kFavouritesResetDelay = 0.5f;
// Height of one song row, in interface units.
constexpr float kSongRowHeight = 118.0f;
}  // namespace menus
