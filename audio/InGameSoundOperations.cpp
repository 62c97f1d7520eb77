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

// The song's tempo that keeps it with a board moving `pace` game seconds per second at game time
// `gameTime`: a segment's game time lasts its span divided by the segment's factor in the song.
float TempoForPace(float pace, float gameTime) {
  float factor = 1.0f;
  if (auto song = GlobalService::Instance()->CurrentSongPlay()) {
    const auto& clip = song->SongTrackClip();
    const auto& speed = song->SongTrackSpeed();
    std::size_t j = 0;
    for (std::size_t k = 0; k < clip.size(); ++k) {
      if (clip[k] <= gameTime) j = k;
    }
    if (j < speed.size() && speed[j] > 0.0f && std::isfinite(speed[j])) factor = speed[j];
  }
  const float tempo = pace / factor;
  return tempo > 0.0f && std::isfinite(tempo) ? tempo : 1.0f;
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
    TryStartInStep();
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
  tempo_ = TempoForPace(clock.pace, AudioDelayPlay() + clock.gameTime);
  TessaroNativeAudio::Instance().PlayAtPosition(ms, 1.0f, tempo_);
}

void InGameSoundOperations::TryStartInStep() {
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
  tempo_ = speed;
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
    if (clock.unscaledDeltaTime() > clock.maximumDeltaTime() * 1.0001f) {
      shouldRepositionAudio = true;
    }
  }
  audio1->ProcessUpdate(smoothDeltaTime);
  TryStartInStep();
  FollowBoardPace();
}

// The board takes a new segment's pace only at that segment's first press; until then the song
// plays the new segment at the old pace, so it is told a tempo that keeps it with the board.
void InGameSoundOperations::FollowBoardPace() {
  if (startPending_ || !boardClock) return;
  BoardClock clock;
  if (!boardClock(clock)) return;
  const float tempo = TempoForPace(clock.pace, AudioDelayPlay() + clock.gameTime);
  if (std::fabs(tempo - tempo_) < 1e-4f) return;
  TessaroNativeAudio& player = TessaroNativeAudio::Instance();
  if (!player.IsPlay()) return;  // an ended song stays ended
  tempo_ = tempo;
  player.PlayWithVolumeAndSpeed(player.GetCurrentVolume(), tempo);
}
