// The game's one entry to the song player; every call goes to the LLAudioPlayer singleton.
#include "audio/TessaroNativeAudio.hpp"

#include "audio/LLAudioPlayer.hpp"

namespace {
// Looks the singleton up on every call and keeps no pointer here; Instance() must not return null,
// as the result is dereferenced at once.
LLAudioPlayer& Player() {
  return *LLAudioPlayer::Instance();
}
}  // namespace

Result<bool> TessaroNativeAudio::LoadMusicPlayer(const std::string& filePath) {
  if (Player().LoadMusicFile(filePath)) return Result<bool>::Ok(true);
  // Asked only after the load above has returned false, so the text belongs to this attempt; a
  // refusal comes back as Fail, never as Ok(false).
  return Result<bool>::Fail(Player().LoadFailure());
}
bool TessaroNativeAudio::SongPlayerJudgesFiles() {
  return Player().JudgesFiles();
}
void TessaroNativeAudio::ReleaseOldData() {
  Player().ReleaseLoadedFile();
}
float TessaroNativeAudio::GetClipLength() {
  return Player().GetMusicDuration();
}
float TessaroNativeAudio::GetCurrentVolume() {
  return Player().GetMusicVolume();
}
float TessaroNativeAudio::GetCurrentTimeInClip() {
  return Player().GetCurrentPlayedPositionSeconds();
}
bool TessaroNativeAudio::IsPlay() {
  return Player().IsMusicPlaying();
}
void TessaroNativeAudio::SetPlayOrPause(bool isPause) {
  // The player's flag has the opposite sense: isPause true arrives there as false.
  Player().SetPlayPause(!isPause);
}
void TessaroNativeAudio::PlayMuteAtStart() {}
// Milliseconds, passed on unconverted, while GetCurrentTimeInClip answers in seconds: 1500 here is
// 1.5 there.
void TessaroNativeAudio::PlayAtPosition(std::int64_t timeMS, float volume, float pitch) {
  Player().PlayAtPosition(timeMS, volume, pitch);
}
void TessaroNativeAudio::PlayChangePitchAndVolume(float volume, float pitch) {
  // Pitch goes first, the reverse of the parameter order; both are floats, so a swap would still
  // compile.
  Player().SetMusicPitch(pitch);
  Player().SetMusicVolume(volume);
}
void TessaroNativeAudio::HostChangePitch(float pitch) {
  Player().SetMusicPitch(pitch);
}
void TessaroNativeAudio::HostChangeVolume(float volume) {
  Player().SetMusicVolume(volume);
}
void TessaroNativeAudio::PlayWithVolumeAndSpeed(float volume, float tempo) {
  Player().PlayWithVolumeAndSpeed(volume, tempo);
}
