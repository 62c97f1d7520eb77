// Whether a downloaded song audio body is whole: a server that sends no length (or a chunked
// answer) and closes early leaves a body the transfer itself cannot tell from a whole one.
#pragma once

#include <string>
#include <string_view>

class SongAudioCheck {
 public:
  // Empty when the body reads as whole, else why it is cut short. MPEG audio is walked frame by
  // frame (the last frame must be complete); a WAV's RIFF and data sizes must fit the body.
  // Other kinds, and MPEG audio the walk cannot follow, are left to the song player.
  static std::string CutShortReason(std::string_view bytes);
};
