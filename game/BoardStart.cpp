// Board building and run start shared by the game screen and developer runs.
#include "game/BoardStart.hpp"

#include "audio/AudioEffectManager.hpp"
#include "audio/TessaroSoundControl.hpp"
#include "host/core/Engine.hpp"

GameBoard BoardStart::Build() {
  host::GameObject* soundObj = host::CurrentWorld().CreateObject("TessaroSoundControl");
  auto* sound = soundObj->AddComponent<TessaroSoundControl>();
  return GameBoard::Build(sound);
}

void BoardStart::StartRun(GameBoard& board) {
  if (AudioEffectManager::HasInstance()) {
    AudioEffectManager::Instance()->StopBG();
    AudioEffectManager::Instance()->PlayGoToGame();
  }
  board.StartRun();
}
