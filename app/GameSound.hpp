// The game's sound at start-up: the engine mixer on the sound device, the menu music and effect
// clips of the content pack, and the song player opened with the mixer's device settings; and
// the menu sound provider that plays those clips.
#pragma once

#include <filesystem>

#include "menus/Providers.hpp"

// Opens the engine mixer, creates AudioEffectManager, starts loading the clips in `clipFolder`
// in the background and opens the song player. Call once, before any song is loaded.
void StartGameSound(const std::filesystem::path& clipFolder);

// The menu music, go-to-game, tab-change and new-best sounds on the effect clips.
class GameSound : public MenuSoundProvider {
 public:
  void PlayBackgroundMusic(float delaySeconds) override;
  void StopBackgroundMusic() override;
  void PlayGoToGame() override;
  void PlayTabChange() override;
  void PlayNewBest() override;
};
