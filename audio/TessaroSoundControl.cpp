// Keeps the song in step with the presses of a run.
#include "audio/TessaroSoundControl.hpp"

#include <cmath>

#include "audio/TessaroNativeAudio.hpp"
#include "host/core/Log.hpp"
#include "host/core/Routine.hpp"
#include "online/GlobalService.hpp"
#include "startup/ConfigManager.hpp"

namespace {

// Turns each tile press into a song position and a timed sound window. PlaySound either lets the
// running song go on with a lengthened window or moves it to the tile's place and opens a new one;
// ProcessUpdate then counts real time until the window closes. Both rely on timePass, timeEnd,
// noteSpeed and isPlay, which Setup and ForceStopSound partly reset. Playback itself goes through
// the TessaroNativeAudio singleton.
const GameConfigModel& Config() {
  return ConfigManager::Instance().GameConfigs();
}
TessaroNativeAudio& Player() {
  return TessaroNativeAudio::Instance();
}

// max(value ÷ speed, value), as the game computes it: a negative speed gives the value itself.
float Margin(float value, float speed) {
  // With value 0.3, speed 0.5 gives 0.6, while speed 2 gives 0.15 and so returns 0.3: slow play
  // widens a margin, fast play never narrows it.
  const float quotient = value / speed;
  return quotient < value ? value : quotient;
}

host::Routine PlayLevelBGMAfter(TessaroSoundControl* control, float delay) {
  co_await host::WaitForSeconds{delay};
  control->PlayLevelBGM();
}

}  // namespace

// Needs the song loaded first, since the length is read once here. The -1 speed makes both margins
// fall back to their plain configured values until a window sets a real one.
void TessaroSoundControl::Setup() {
  noteSpeed = -1.0f;
  isPlay = false;
  timeClip = Player().GetClipLength();
}

void TessaroSoundControl::ResetOnStart() {
  Player().PlayMuteAtStart();
}

void TessaroSoundControl::PlayLevelBGM(float delay) {
  if (delay > 0.0f) {
    StartCoroutine(PlayLevelBGMAfter(this, delay));
  } else {
    PlayLevelBGM();
  }
}

void TessaroSoundControl::PlayLevelBGM() {
  Player().PlayWithVolumeAndSpeed(1.0f, 1.0f);
}

void TessaroSoundControl::SetSpeedAndVolume(float speed, float volume) {
  Player().PlayWithVolumeAndSpeed(volume, speed);
}

// Adds up the whole segments before fromTime, then the part of the segment it falls in. With clip
// {0, 10} and speed {1, 2}, time 14 gives 10/1 + 4/2 = 12. Start times must ascend, as the last
// one not after fromTime picks the segment.
double TessaroSoundControl::GameTimeToSongTime(float fromTime, const std::vector<float>& clip,
                                               const std::vector<float>& speed) {
  if (clip.empty()) return fromTime;
  auto speedAt = [&](std::size_t k) {
    const float s = k < speed.size() ? speed[k] : 1.0f;
    if (s > 0.0f && std::isfinite(s)) return static_cast<double>(s);
    host::Log::Warning("Song segment " + std::to_string(k) + " has no usable speed; using 1");
    return 1.0;
  };
  std::size_t j = 0;
  for (std::size_t k = 0; k < clip.size(); ++k) {
    if (clip[k] <= fromTime) j = k;
  }
  double songPos = 0.0;
  for (std::size_t k = 1; k <= j; ++k) {
    songPos += (static_cast<double>(clip[k]) - clip[k - 1]) / speedAt(k - 1);
  }
  songPos += (static_cast<double>(fromTime) - clip[j]) / speedAt(j);
  return songPos;
}

void TessaroSoundControl::PlaySound(const NoteData& data, float fromTime, float timeKeepSong,
                                    float speed) {
  noteData = data;
  double songPos = fromTime;
  if (auto song = GlobalService::Instance()->CurrentSongPlay()) {
    songPos = GameTimeToSongTime(fromTime, song->SongTrackClip(), song->SongTrackSpeed());
  }
  // Must come before the conversion to whole milliseconds, because casting NaN or infinity to an
  // integer is undefined.
  if (!std::isfinite(songPos)) {
    host::Log::Warning("Tile time gives no song position; using the song's start");
    songPos = 0.0;
  }
  const float pitch = std::fmin(speed, 3.0f);
  // Only the capped pitch goes to the player; the tile's segment speed just scales the window.
  // Speed 4 with speedBegin 1.5 plays at 3 and times the window at 4.5.
  const float newSpeed = pitch * data.speedBegin;

  // Continue case: the window is about to end and the song is close enough; it is not moved.
  if (isPlay && std::fabs(timeEnd - timePass) < GetTimeSmoothBegin() &&
      std::fabs(GetTimeInPlayNow() - songPos) <= Config().TIME_DELAY_INTERRUPT) {
    Player().PlayChangePitchAndVolume(1.0f, pitch);
    isPlay = true;
    // What is left of the old window is rescaled from the old speed to the new and added. With 0.1
    // s left at speed 1, a keep time of 1 and new speed 2, this gives 0.5 + 0.05 = 0.55 s.
    timeEnd = timeKeepSong / newSpeed + (timeEnd - timePass) * noteSpeed / newSpeed;
    timePass = 0.0f;
    return;
  }

  // Reposition case.
  isPlay = true;
  timePass = 0.0f;
  noteSpeed = newSpeed;
  timeEnd = timeKeepSong / newSpeed;
  // Truncated to whole milliseconds; the micro-epsilon keeps 1.001 s from becoming 1000 ms.
  const auto ms = static_cast<std::int64_t>(std::floor(songPos * 1000.0 + 1e-6));
  Player().PlayAtPosition(ms < 0 ? 0 : ms, 1.0f, pitch);
}

void TessaroSoundControl::ProcessUpdate(float deltaTime) {
  if (!isPlay) return;
  timePass += deltaTime;
  if (timePass >= timeEnd + GetTimeSmoothEnd()) {
    isPlay = false;
    Player().PlayMuteAtStart();  // does nothing: the song is not stopped when a window ends
  }
}

float TessaroSoundControl::GetTimeSmoothBegin() const {
  return Margin(Config().TIME_SMOOTH_BEGIN, noteSpeed);
}

float TessaroSoundControl::GetTimeSmoothEnd() const {
  // The last tile gets no extra time, so its window closes as soon as timeEnd is reached.
  if (noteData.isLastNote) return 0.0f;
  return Margin(Config().TIME_SMOOTH_END, noteSpeed);
}

float TessaroSoundControl::GetTimeInPlayNow() {
  return Player().GetCurrentTimeInClip();
}

void TessaroSoundControl::SetTempo(float /*pitch*/) {}

// Closing the window also makes the next PlaySound reposition the song and restore full volume,
// since its continue case needs isPlay.
void TessaroSoundControl::ForceStopSound() {
  timePass = 0.0f;
  isPlay = false;
  Player().SetPlayOrPause(false);   // plays (resumes when paused)...
  Player().HostChangeVolume(0.0f);  // ...silently
}

void TessaroSoundControl::PauseForTutorial() {
  Player().SetPlayOrPause(true);
}

void TessaroSoundControl::PlayForTutorial() {
  Player().SetPlayOrPause(false);
}

void TessaroSoundControl::ChangeVolumForTutorial(float deltaVolum) {
  const float v = Player().GetCurrentVolume() + deltaVolum;
  Player().HostChangeVolume(v > 0.0f ? v : 0.0f);
}
