// The song player the game talks to: forwards every call, unchanged, to the selected backend.
#include "audio/LLAudioPlayer.hpp"

#include "audio/NativeAudioPlayer.hpp"

void LLAudioPlayer::Start() {
  if (currentPlayer == nullptr) currentPlayer = NativeAudioPlayer::Instance();
}

IAudioPlayer& LLAudioPlayer::Player() {
  if (currentPlayer == nullptr) currentPlayer = NativeAudioPlayer::Instance();
  return *currentPlayer;
}
