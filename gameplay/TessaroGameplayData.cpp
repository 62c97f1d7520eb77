// Gameplay data: the level, the run's progression and the speed model.
#include "gameplay/TessaroGameplayData.hpp"

#include <cfloat>
#include <cmath>

#include "host/physics/Screen.hpp"
#include "online/GlobalService.hpp"
#include "song/TilePlacement.hpp"
#include "startup/ConfigManager.hpp"
#include "startup/ConfigSongDataItem.hpp"

// Holds the level's tiles and the counters of one run, and turns them into awards and a scroll
// speed. A level comes in through SetNotesData or SetPlacedNotesData; ResetNewGame then reads its
// award table from those tiles, so it has to run after the level is stored. IncreasePressSuccess
// moves the run on from there, press by press. The scroll speed is a stored product, so
// SetCameraSpeed must run again whenever one of its factors changes.
void TessaroGameplayData::SetNotesData(std::vector<NoteData> notes) {
  notesData = std::move(notes);
  levelDistancePerSecond = 0.0f;
}

float TessaroGameplayData::SetPlacedNotesData(std::vector<NoteData> notes) {
  const auto song = Song();
  const float offered = song ? song->beginDistanceBySecond : 0.0f;
  const TilePlacement::Outcome placed =
      TilePlacement::Place(notes, offered, SegmentCount(song.get()));
  SetNotesData(std::move(notes));
  // Must follow SetNotesData, which clears the raised distance of the level before.
  if (placed.raised) levelDistancePerSecond = placed.distancePerSecond;
  return placed.distancePerSecond;
}

std::shared_ptr<ConfigSongDataItem> TessaroGameplayData::Song() const {
  if (songOverride_) return songOverride_;
  return GlobalService::Instance()->CurrentSongPlay();
}

int TessaroGameplayData::SegmentCount(const ConfigSongDataItem* song) const {
  if (song == nullptr) return 1;
  const auto n = static_cast<int>(song->SongTrackClip().size());
  return n < 1 ? 1 : n;
}

float TessaroGameplayData::SegmentFactor(const ConfigSongDataItem* song) const {
  if (song == nullptr) return 1.0f;
  const auto& speeds = song->SongTrackSpeed();
  const int n = SegmentCount(song);
  // Wraps the running segment count into the song's list, also for a negative count: with 3
  // segments, 7 gives 1 and -1 gives 2. SegmentCount returns at least 1, so the division is always
  // defined.
  const int index = ((inGameTrack % n) + n) % n;
  return index < static_cast<int>(speeds.size()) ? speeds[static_cast<std::size_t>(index)] : 1.0f;
}

void TessaroGameplayData::SetCameraSpeed() {
  const auto song = Song();
  const int h = host::Screen::height();
  const float ratio =
      h > 0 ? static_cast<float>(host::Screen::width()) / static_cast<float>(h) : 0.5625f;
  const float r = ratio / 0.5625f;
  // Scroll slows as the window gets wider than 9:16: at 3:4, r is 1.333 and k is 0.75. A height of
  // 0 counts as 9:16 and leaves k at 1.
  const float k = std::fabs(r - 1.0f) > FLT_MIN ? 1.0f / r : 1.0f;
  float distance = song ? song->beginDistanceBySecond : 0.0f;
  if (levelDistancePerSecond > 0.0f) distance = levelDistancePerSecond;
  cameraSpeed = k * SegmentFactor(song.get()) * distance * speed;
}

float TessaroGameplayData::GetSpeedSoundTrack() const {
  return SegmentFactor(Song().get()) * speed;
}

void TessaroGameplayData::ResetNewGame() {
  inGamePointPress = 0;
  inGameTrack = 0;
  star = 0;
  const auto song = Song();
  if (!IsChallengeMode()) {
    const int n = SegmentCount(song.get());
    std::vector<int> work(static_cast<std::size_t>(n), 0);
    std::size_t next = 0;
    for (std::size_t i = 0; i < notesData.size() && next < work.size(); ++i) {
      const int e = notesData[i].noteEvent;
      // Positive even events close a segment; the index of that tile is the press count at which
      // its award falls due.
      if (e > 0 && e % 2 == 0) work[next++] = static_cast<int>(i);
    }
    // Fewer than three segments: the missing entries repeat the last one found, so awards stay
    // in order and within the level.
    const int a0 = work.empty() ? 0 : work[0];
    const int a1 = work.size() > 1 ? work[1] : a0;
    const int a2 = work.size() > 2 ? work[2] : a1;
    // Entry i is the press count for award i. Segment ends at 40, 90 and 150 give 0, 40, 90, 150,
    // 190, 300, 450, so the crowns lie in the loops after the first.
    pointToNextStar = {0, a0, a1, a2, a0 + a2, 2 * a2, 3 * a2};
  }
  speed = song ? song->gameSpeedBegin : 1.0f;
  // Comes last because it multiplies by the speed and segment index set above.
  SetCameraSpeed();
}

int TessaroGameplayData::GetNumTileTillNextStar() const {
  if (star < 0) return -1;
  // With 6 awards earned there is no next entry, so the result is -1.
  if (star < 6) return pointToNextStar[static_cast<std::size_t>(star + 1)] - inGamePointPress;
  return -1;
}

bool TessaroGameplayData::IsChallengeMode() const {
  return gameMode == GameMode::CHALLENGE_BEGINNER || gameMode == GameMode::CHALLENGE_SKILLED ||
         gameMode == GameMode::CHALLENGE_MASTER;
}

int TessaroGameplayData::GetTotalNote() const {
  int total = 0;
  for (const NoteData& note : notesData) {
    total +=
        note.type == NoteDataType::Dual_Single || note.type == NoteDataType::Dual_Multi ? 2 : 1;
  }
  return total;
}

std::shared_ptr<const ConfigSongDataItem> TessaroGameplayData::InitSongPlay(int id) const {
  auto& catalogue = ConfigManager::Instance().configSongData;
  return catalogue ? catalogue->GetSongDataItemById(id) : nullptr;
}

bool TessaroGameplayData::IncreasePressSuccess(const NoteData& noteData) {
  ++inGamePointPress;
  const int e = noteData.noteEvent;
  // The end of a segment. Ends 1 to 4 earn awards 1 to 4, end 6 earns 5 and end 9 earns 6; ends 5,
  // 7 and 8 earn nothing. The segment count goes up even when no award can follow, since the
  // speeds depend on it.
  if (e > 0 && e % 2 == 0) {
    ++inGameTrack;
    if (star > 5 || IsChallengeMode()) return false;
    if (inGameTrack <= 4) {
      SetStar(inGameTrack);
      return true;
    }
    if (inGameTrack == 6) {
      SetStar(5);
      return true;
    }
    if (inGameTrack == 9) {
      SetStar(6);
      return true;
    }
    return false;
  }
  if (e == 1) {
    // Event 1 with a segment already finished means the level has started over; on the first pass
    // the speed from ResetNewGame stays.
    if (inGameTrack >= 1) {
      if (const auto song = Song()) speed = song->GetSpeedinGameTrack(inGameTrack);
      SetCameraSpeed();
    }
    return false;
  }
  if (e > 1) SetCameraSpeed();  // odd: first tile of a later segment
  return false;
}

void TessaroGameplayData::ApplyRequestedMode() {
  const int asked = static_cast<int>(btnFunc);
  // Values 1-4 are the modes of the same number; anything else (a stale or damaged value) is a
  // normal run.
  gameMode = asked >= 1 && asked <= 4 ? static_cast<GameMode>(asked) : GameMode::NORMAL;
  btnFunc = BtnFunc::Normal;
}
