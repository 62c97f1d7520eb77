// The sound part of the game screen's controller.
#include "audio/InGameSoundOperations.hpp"

#include <cmath>
#include <limits>

#include "audio/LLAudioPlayer.hpp"
#include "audio/TessaroNativeAudio.hpp"
#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "online/GlobalService.hpp"
#include "startup/ConfigManager.hpp"

namespace {

float AudioDelayPlay() {
  return ConfigManager::Instance().GameConfigs().AUDIO_DELAY_PLAY;
}

double SongSecondsOf(float gameTime) {
  if (auto song = GlobalService::Instance()->CurrentSongPlay()) {
    return TessaroSoundControl::GameTimeToSongTime(gameTime, song->SongTrackClip(),
                                                   song->SongTrackSpeed());
  }
  return gameTime;
}

}  // namespace

void InGameSoundOperations::BeginSetupInGameData() {
  // Every run anchors the song at its first good press: the last run left it anywhere.
  shouldRepositionAudio = true;
  startPending_ = false;
  if (audio1 != nullptr) audio1->Setup();
}

void InGameSoundOperations::EndSetupInGameData() {
  if (audio1 != nullptr) audio1->ResetOnStart();
}

void InGameSoundOperations::PlaySoundStart() {
  if (audio1 == nullptr) return;
  audio1->ResetOnStart();
  if (boardClock) {
    // The board decides when: the song reaches the first tile's note at the perfect line.
    startPending_ = true;
    AfterBoardMove();
    return;
  }
  float delay = 0.0f;
  if (auto song = GlobalService::Instance()->CurrentSongPlay()) {
    delay = song->addExtraDistance / song->beginDistanceBySecond;  // 0 ÷ 0 and x ÷ 0 start at once
    if (!(delay > 0.0f) || delay == std::numeric_limits<float>::infinity()) delay = 0.0f;
  }
  audio1->PlayLevelBGM(delay);
}

void InGameSoundOperations::StartInStep(const BoardClock& clock) {
  startPending_ = false;
  const double songPos = SongSecondsOf(AudioDelayPlay() + clock.gameTime);
  const auto ms = static_cast<std::int64_t>(std::floor(std::max(songPos, 0.0) * 1000.0 + 1e-6));
  const float tempo = clock.speed > 0.0f ? clock.speed : 1.0f;
  TessaroNativeAudio::Instance().PlayAtPosition(ms, 1.0f, tempo);
}

void InGameSoundOperations::AfterBoardMove() {
  if (!startPending_ || audio1 == nullptr || !boardClock) return;
  BoardClock clock;
  // Only the first tile of a loop starts the song; later tiles wait for their press.
  if (!boardClock(clock) || clock.tileIndex != 0) return;
  if (AudioDelayPlay() + clock.gameTime < 0.0f) return;
  StartInStep(clock);
}

void InGameSoundOperations::PlaySound(const NoteData& noteData, float fromTime, float timeKeepSong,
                                      float speed) {
  if (audio1 == nullptr) return;
  // The first tile of every loop anchors the song again; the song ran out or lagged meanwhile.
  if (noteData.noteEvent == 1) shouldRepositionAudio = true;
  startPending_ = false;  // a press comes first: it places the song itself
  audio1->SetSpeedAndVolume(speed, 1.0f);
  PressSound report;
  report.note = &noteData;
  report.fromTime = fromTime;
  if (shouldRepositionAudio) {
    report.anchored = true;
    report.beforeMs = LLAudioPlayer::Instance()->GetCurrentPlayedPositionMs();
    audio1->PlaySound(noteData, AudioDelayPlay() + fromTime, timeKeepSong, speed);
    shouldRepositionAudio = false;
  }
  // After the last tile the song plays out; the next loop's first tile starts it again in step.
  if (noteData.isLastNote && boardClock) startPending_ = true;
  if (onPressSound) onPressSound(report);
}

void InGameSoundOperations::ForceStopSound() {
  startPending_ = false;
  if (audio1 != nullptr) audio1->ForceStopSound();
}

void InGameSoundOperations::HoldForPause() {
  shouldRepositionAudio = true;
  if (heldForPause_ || audio1 == nullptr) return;
  TessaroNativeAudio& player = TessaroNativeAudio::Instance();
  if (!player.IsPlay()) return;
  player.SetPlayOrPause(true);
  heldForPause_ = true;
}

void InGameSoundOperations::ResumeAfterPause() {
  if (!heldForPause_) return;
  heldForPause_ = false;
  TessaroNativeAudio::Instance().SetPlayOrPause(false);
}

void InGameSoundOperations::Update(float smoothDeltaTime) {
  if (audio1 == nullptr) return;
  // A frame longer than the clock's cap: the song played the whole of it, the board only the
  // capped part, so the next good press puts the song back on its tile.
  if (host::Engine::Exists()) {
    const host::Clock& clock = host::Engine::Get().clock();
    if (clock.unscaledDeltaTime() * clock.timeScale() > clock.maximumDeltaTime() * 1.0001f) {
      shouldRepositionAudio = true;
    }
  }
  audio1->ProcessUpdate(smoothDeltaTime);
}
