// Reads the configuration holder, the current song and the auto-play flags for the board.
#include "gameplay/GameplayConfig.hpp"

#include "gameplay/TessaroGameplayData.hpp"
#include "online/GlobalService.hpp"
#include "player/GameConsts.hpp"
#include "startup/ConfigManager.hpp"

// Looks up the configuration, the current song and the auto-play flag afresh on each call, so the
// board follows a song change at once and nothing here needs resetting between runs.
const GameConfigModel& GameplayConfig() {
  return ConfigManager::Instance().GameConfigs();
}

std::shared_ptr<ConfigSongDataItem> CurrentSong() {
  return GlobalService::Instance()->CurrentSongPlay();
}

SongPace CurrentSongPace() {
  SongPace pace;
  if (auto song = CurrentSong()) {
    if (song->beginDistanceBySecond > 0.0f)
      pace.beginDistanceBySecond = song->beginDistanceBySecond;
    pace.addExtraDistance = song->addExtraDistance;
    // A level placed faster than its song keeps the song's lead-in seconds.
    const float placed = TessaroGameplayData::Instance().levelDistancePerSecond;
    if (placed > 0.0f) {
      if (song->beginDistanceBySecond > 0.0f)
        pace.addExtraDistance *= placed / song->beginDistanceBySecond;
      pace.beginDistanceBySecond = placed;
    }
  }
  return pace;
}

// No song, or a song with no clips, still counts as one segment.
int CurrentSongSegmentCount() {
  auto song = CurrentSong();
  if (!song) return 1;
  const auto n = static_cast<int>(song->SongTrackClip().size());
  return n < 1 ? 1 : n;
}

bool IsAutoPlay() {
  return GameConsts::isPlayAuto;
}
