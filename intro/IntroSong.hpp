// The song the tutorial plays: the first of the catalogue, made the current song with the
// tutorial asked for.
#pragma once

#include <memory>

class ConfigSongDataItem;

namespace intro {
// The first record of the loaded catalogue, or null (logged) when there is none.
std::shared_ptr<const ConfigSongDataItem> FirstCatalogueSong();
// Asks for a tutorial run of `song`: the mode for the game screen and the current song. False
// (nothing changed) without a song.
bool AskForTutorialRun(const std::shared_ptr<const ConfigSongDataItem>& song);
}  // namespace intro
