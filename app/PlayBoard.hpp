// `tiles --play SONG`: one run of a catalogue song straight from the content pack, or of any note
// file with its audio (`--play FILE.mid --audio FILE`), on the board.
#pragma once

#include <filesystem>
#include <string>

#include "app/Options.hpp"

// The content pack folder: --content, TILES_CONTENT_DIR, or content/pack next to the game.
std::filesystem::path FindContentPack(const Options& options);

// Loads the catalogue, then the song (the first one when none is named) through the level
// loader from the content base into the data folder, running frames until it is ready (or a note
// file and its audio straight from the developer's files); then loads the player's profile,
// builds the board and starts the run. A finished run starts again, unless a test player (--bot)
// or a limit (--seconds, --loops) makes it a developer run, which ends with the run.
// Returns 0, or an exit code after printing why the song cannot be played.
int StartBoard(const Options& options);
// `tiles --song ID`: the catalogue, the player's record and lives as start-up leaves them, then
// the game screen opened for that song as the song list opens it (the lives pop-up when no life
// is left). With --bot, --seconds or --loops the screen's runs are developer runs. Returns 0, or
// an exit code after printing why.
int StartSongScene(const Options& options);
// After the frames: a developer run prints its one JSON result line on stdout; every run saves
// the profile. Returns the exit code.
int FinishBoard(const Options& options);
// After the start-up: with --bot the test player joins every run the game screen starts, as a
// player would play it (the runs end as the player's do; none is a developer run).
void JoinGameScreenRuns(const Options& options);
// Developer runs on the real clock (--realtime) need it from the engine's start.
bool BoardWantsRealClock(const Options& options);
