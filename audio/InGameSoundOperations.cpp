// The sound part of the game screen's controller.
#include "audio/InGameSoundOperations.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "audio/LLAudioPlayer.hpp"
#include "audio/TessaroNativeAudio.hpp"
#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "online/GlobalService.hpp"
#include "startup/ConfigManager.hpp"

namespace {

// The fastest the song player plays (its tempo range ends there).
constexpr float kTopTempo = 6.0f;
// Drift between song and board (s of song): corrected beyond the limit until settled, over about
// kDriftTime seconds; beyond kDriftGiveUp it waits for the next anchor.
constexpr double kDriftLimit = 0.008;
constexpr double kDriftSettled = 0.002;
constexpr double kDriftTime = 0.5;
constexpr double kDriftGiveUp = 0.25;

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
  catchingUp_ = false;
  correcting_ = false;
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
  PressSound report;
  report.note = &noteData;
  report.fromTime = fromTime;
  if (shouldRepositionAudio) {
    // Where the song was before this press asked anything of it.
    report.beforeMs = LLAudioPlayer::Instance()->GetCurrentPlayedPositionMs();
    report.wasPlaying = TessaroNativeAudio::Instance().IsPlay();
  }
  audio1->SetSpeedAndVolume(speed, 1.0f);
  tempo_ = speed;
  if (shouldRepositionAudio) {
    report.anchored = true;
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
  bool longFrame = false;
  if (host::Engine::Exists()) {
    const host::Clock& clock = host::Engine::Get().clock();
    const float real = clock.unscaledDeltaTime();
    longFrame = real > clock.maximumDeltaTime() * 1.0001f;
    if (!longFrame && real > 0.0f) normalFrame_ = real;
  }
  audio1->ProcessUpdate(smoothDeltaTime);
  TryStartInStep();
  if (longFrame) {
    // A frame longer than the clock's cap: the song played the whole of it, the board moves
    // only the capped part, smoothed over the next frames. The song goes back to where the
    // board stands and then follows the board's catching up; the next good press anchors it
    // to its tile as well.
    host::Log::Debug("Frame longer than the clock's cap: the song goes back to the board");
    BoardClock clock;
    if (!startPending_ && boardClock && boardClock(clock) &&
        TessaroNativeAudio::Instance().IsPlay())
      StartInStep(clock);
    catchingUp_ = true;
    catchUpExcess_ = smoothDeltaTime - normalFrame_;
  }
  FollowBoardPace();
}

// The song's tempo follows the board's pace. The board takes a new segment's pace only at that
// segment's first press, so until then the song plays the new segment at the old pace; and after
// a long frame the board moves faster than the clock for a while, which the song follows too.
void InGameSoundOperations::FollowBoardPace() {
  if (startPending_ || !boardClock) return;
  BoardClock clock;
  if (!boardClock(clock)) return;
  float tempo = TempoForPace(clock.pace, AudioDelayPlay() + clock.gameTime);
  if (catchingUp_) {
    // This frame's move of the board is heard over the next frame of the clock. The smoothed
    // frame time loses a fifth of its excess every frame, whatever the frames' own jitter.
    if (catchUpExcess_ < 1e-4f) {
      // The board has settled: the next good press anchors the song to its tile again.
      catchingUp_ = false;
      shouldRepositionAudio = true;
    } else {
      const float want = (normalFrame_ + catchUpExcess_) / normalFrame_;
      catchUpExcess_ *= 0.8f;
      if (want * tempo > kTopTempo) {
        // Faster than the song can play: it skips ahead by this frame's extra move instead.
        const double songPos = SongSecondsOf(AudioDelayPlay() + clock.gameTime) +
                               static_cast<double>((want - 1.0f) * normalFrame_ * tempo);
        const auto ms = static_cast<std::int64_t>(std::floor(songPos * 1000.0 + 1e-6));
        TessaroNativeAudio& player = TessaroNativeAudio::Instance();
        tempo_ = tempo;
        player.PlayAtPosition(ms < 0 ? 0 : ms, player.GetCurrentVolume(), tempo);
        return;
      }
      tempo *= want;
    }
  }
  TessaroNativeAudio& player = TessaroNativeAudio::Instance();
  if (!player.IsPlay()) return;  // an ended song stays ended
  if (!catchingUp_) {
    // The board's own positions drift a little from its pace (they are summed frame by frame);
    // a song that has drifted from the board by more than a few ms is brought back gently, over
    // about half a second. Far-off songs are left to the next anchor.
    const double songMs = LLAudioPlayer::Instance()->GetCurrentPlayedPositionMs();
    const double errorS =
        (songMs - 1000.0 * SongSecondsOf(AudioDelayPlay() + clock.gameTime)) / 1000.0;
    const double size = std::fabs(errorS);
    if (size > kDriftLimit && size < kDriftGiveUp) correcting_ = true;
    if (size < kDriftSettled || size >= kDriftGiveUp) correcting_ = false;
    if (correcting_) {
      const double factor = std::clamp(1.0 - errorS / (kDriftTime * tempo), 0.9, 1.1);
      tempo = static_cast<float>(tempo * factor);
    }
  }
  tempo_ = tempo;
  player.PlayWithVolumeAndSpeed(player.GetCurrentVolume(), tempo);
}
