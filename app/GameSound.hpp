// The game's sound at start-up: the engine mixer on the sound device, the menu music and effect
// clips of the content pack, and the song player opened with the mixer's device settings.
#pragma once

#include <filesystem>

// Opens the engine mixer, creates AudioEffectManager, starts loading the clips in `clipFolder`
// in the background and opens the song player. Call once, before any song is loaded.
void StartGameSound(const std::filesystem::path& clipFolder);
// Connects the scene manager's sounds (menu music, go-to-game, tab change) and the result
// screen's new-best sound to the effect clips.
void WireGameSounds();
