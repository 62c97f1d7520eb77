// The song's step with the board, measured at the presses.
#include "gameplay/BoardSyncMeter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/LLAudioPlayer.hpp"
#include "audio/TessaroSoundControl.hpp"
#include "gameplay/GameplayConfig.hpp"
#include "gameplay/InGameUIController.hpp"
#include "host/core/Log.hpp"
#include "online/GlobalService.hpp"

void BoardSyncMeter::Attach(InGameUIController& board) {
  board_ = &board;
  // Room for long runs, so that measuring does not allocate during play.
  errors_.reserve(8192);
  // The handler keeps this meter's address, so the meter must stay alive and in place for as long
  // as the board can report presses.
  board.sound.onPressSound = [this](const PressSound& press) { Record(press); };
}

void BoardSyncMeter::Clear() {
  // clear() keeps the reserved capacity, which Record depends on: it stores an error only while
  // spare capacity is left.
  errors_.clear();
  anchors_ = 0;
  maxJump_ = 0.0;
}

double BoardSyncMeter::ExpectedSongSeconds(float fromTime, float pastLine,
                                           float distancePerSecond) {
  // Distance past the line becomes time: 100 units at 400 units per second add 0.25 s, and a tile
  // still short of the line gives a negative share. A speed of zero drops the term instead of
  // dividing by it.
  const float gameTime = GameplayConfig().AUDIO_DELAY_PLAY + fromTime +
                         (distancePerSecond > 0.0f ? pastLine / distancePerSecond : 0.0f);
  if (auto song = GlobalService::Instance()->CurrentSongPlay()) {
    return TessaroSoundControl::GameTimeToSongTime(gameTime, song->SongTrackClip(),
                                                   song->SongTrackSpeed());
  }
  return gameTime;
}

void BoardSyncMeter::Record(const PressSound& press) {
  if (board_ == nullptr || press.note == nullptr) return;
  // The pressed tile: the sounding one that carries this level entry (a paired row's partner
  // is silent and never reaches here).
  const NoteSimple* tile = nullptr;
  for (const NoteSimple* candidate : board_->listNoteActive) {
    // Entries are matched by address, not by content, so press.note has to point at the very entry
    // the tile holds.
    if (candidate->data == press.note && !candidate->isSilentNote) {
      tile = candidate;
      break;
    }
  }
  if (tile == nullptr) return;
  const float centre = tile->Y() + GameplayConfig().NOTE_CENTER;
  const float pastLine = board_->GetPerfectLocation().y - centre;
  const double expectedMs = 1000.0 * ExpectedSongSeconds(press.fromTime, pastLine,
                                                         CurrentSongPace().beginDistanceBySecond);
  const double positionMs = LLAudioPlayer::Instance()->GetCurrentPlayedPositionMs();
  // Once the reserved room is used up, further errors are dropped so that the vector never
  // reallocates here. The presses figure stops growing with it, while the anchor figures below go
  // on.
  if (errors_.size() < errors_.capacity()) errors_.push_back(positionMs - expectedMs);
  if (host::Log::GetLevel() == host::LogLevel::Debug) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "Sync at tile %d: song %.2f ms, board %.2f ms, error %+.2f ms%s", tile->tileIndex,
                  positionMs, expectedMs, positionMs - expectedMs,
                  press.anchored ? " (anchored, moved from " : "");
    std::string text = line;
    if (press.anchored) text += std::to_string(press.beforeMs) + " ms)";
    host::Log::Debug(text);
  }

  if (press.anchored) {
    ++anchors_;
    // A song that had ended (or not begun) starts here: that is no jump.
    if (press.wasPlaying) maxJump_ = std::max(maxJump_, std::fabs(positionMs - press.beforeMs));
  }
}

BoardSyncMeter::Summary BoardSyncMeter::Summarise() const {
  Summary out;
  out.presses = static_cast<int>(errors_.size());
  out.anchors = anchors_;
  out.maxAnchorJumpMs = maxJump_;
  if (errors_.empty()) return out;
  // A copy is sorted, so errors() still gives the errors in the order of the presses.
  std::vector<double> sorted = errors_;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  // An even count has no middle element, so the two around it are averaged: -4, 1, 3, 10 gives 2.
  // The empty case has returned above, which keeps n / 2 - 1 in range.
  out.medianMs = n % 2 == 1 ? sorted[n / 2] : 0.5 * (sorted[n / 2 - 1] + sorted[n / 2]);
  for (double e : sorted) out.maxMs = std::max(out.maxMs, std::fabs(e));
  return out;
}
