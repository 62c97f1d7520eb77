// The game's sound hooks as start-up connects them: each plays its clip of the content pack on
// the engine's sources.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/GameSound.hpp"
#include "audio/AudioEffectManager.hpp"
#include "menus/SceneManager.hpp"
#include "tests/support/HostTest.hpp"

namespace {

class GameSoundTest : public testing_support::HostTest {};

TEST_F(GameSoundTest, StartUpConnectsEachSoundHookToItsClip) {
  StartGameSound(std::filesystem::path(TILES_SOURCE_DIR) / "content" / "pack" / "audio");
  AudioEffectManager& effects = *AudioEffectManager::Instance();
  effects.TakeLoadedClips();  // the clips load in the background
  GameSound sound;
  MenuSoundProvider& menus = sound;
  struct Case {
    const char* name;
    std::function<void()> hook;
    std::shared_ptr<host::AudioClip> clip;
  };
  const Case cases[] = {
      {"tab change", [&menus] { menus.PlayTabChange(); }, effects.changeTab},
      {"go to the game", [&menus] { menus.PlayGoToGame(); }, effects.playGame},
      {"new best score", [&menus] { menus.PlayNewBest(); }, effects.newBestScore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.hook);
    ASSERT_NE(c.clip, nullptr);
    effects.effectAu->Stop();
    c.hook();
    EXPECT_EQ(effects.effectAu->clip, c.clip);
    EXPECT_TRUE(effects.effectAu->isPlaying());
  }

  // The menu music: started, then faded out and stopped.
  menus.PlayBackgroundMusic(0.0f);
  Frames(2);
  EXPECT_TRUE(effects.bgAu->isPlaying());
  EXPECT_EQ(effects.bgAu->clip, effects.bgEffect);
  menus.StopBackgroundMusic();
  Frames(90);
  EXPECT_FALSE(effects.bgAu->isPlaying()) << "faded out within a second";
}

}  // namespace
