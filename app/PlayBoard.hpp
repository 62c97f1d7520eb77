// `tiles --play SONG`: one run of a catalogue song straight from the content pack, on the board.
#pragma once

#include <filesystem>
#include <string>

#include "app/Options.hpp"

// The content pack folder: --content, TILES_CONTENT_DIR, or content/pack next to the game.
std::filesystem::path FindContentPack(const Options& options);

// Loads the catalogue, then the song (the first one when none is named) through the level
// loader from the content base into the data folder, running frames until it is ready; then
// builds the board and starts the run; a finished run starts again.
// Returns 0, or an exit code after printing why the song cannot be played.
int StartBoard(const Options& options);
