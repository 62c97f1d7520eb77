// The sound part of the game screen's controller.
#include "audio/InGameSoundOperations.hpp"

#include <limits>

#include "online/GlobalService.hpp"
#include "startup/ConfigManager.hpp"

void InGameSoundOperations::BeginSetupInGameData() {
  if (audio1 != nullptr) audio1->Setup();
}

void InGameSoundOperations::EndSetupInGameData() {
  if (audio1 != nullptr) audio1->ResetOnStart();
}

void InGameSoundOperations::PlaySoundStart() {
  if (audio1 == nullptr) return;
  audio1->ResetOnStart();
  float delay = 0.0f;
  if (auto song = GlobalService::Instance()->CurrentSongPlay()) {
    delay = song->addExtraDistance / song->beginDistanceBySecond;  // 0 ÷ 0 and x ÷ 0 start at once
    if (!(delay > 0.0f) || delay == std::numeric_limits<float>::infinity()) delay = 0.0f;
  }
  audio1->PlayLevelBGM(delay);
}

void InGameSoundOperations::PlaySound(const NoteData& noteData, float fromTime, float timeKeepSong,
                                      float speed) {
  if (audio1 == nullptr) return;
  audio1->SetSpeedAndVolume(speed, 1.0f);
  if (shouldRepositionAudio) {
    audio1->PlaySound(noteData, ConfigManager::Instance().GameConfigs().AUDIO_DELAY_PLAY + fromTime,
                      timeKeepSong, speed);
    shouldRepositionAudio = false;
  }
}

void InGameSoundOperations::ForceStopSound() {
  if (audio1 != nullptr) audio1->ForceStopSound();
}

void InGameSoundOperations::OnApplicationPause(bool /*paused*/) {
  ForceStopSound();
}

void InGameSoundOperations::Update(float smoothDeltaTime) {
  if (audio1 != nullptr) audio1->ProcessUpdate(smoothDeltaTime);
}
