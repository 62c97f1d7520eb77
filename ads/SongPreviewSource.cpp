// Choosing, cutting and dressing the song preview of a reward video.
#include "ads/SongPreviewSource.hpp"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "gameplay/SongCoverArt.hpp"
#include "host/audio/AudioClip.hpp"
#include "host/core/Log.hpp"
#include "player/PlayerDataService.hpp"
#include "startup/ConfigManager.hpp"

// Picks a locked song at random and cuts a short clip from it for a reward video. Next gathers the
// songs IsLocked accepts, shuffles them and takes the first whose audio AudioOf finds and the
// loader can read, then adds the clip to what Cover returns. IsLocked and Cover need no instance
// and also serve the house ad cards.
bool SongPreviewSource::IsLocked(const ConfigSongDataItem& song) {
  auto& service = PlayerDataService::Instance();
  const PlayerDataModel* record = service.GetPlayerData();
  // Without a player record no song counts as locked, so Next returns nothing until the record is
  // there.
  if (record == nullptr) return false;
  // Reaching the level is enough: at level 5 a song with levelUnlock 5 is open, one with 6 is
  // locked unless bought.
  return record->level < song.levelUnlock && !service.IsSongPurchased(song);
}

host::HousePreview SongPreviewSource::Cover(const ConfigSongDataItem& song) {
  const SongCoverArt art = SongCoverArt::For(song);
  host::HousePreview p;
  p.title = song.songName;
  p.artist = song.author;
  p.coverTop = art.top;
  p.coverBottom = art.bottom;
  p.coverLetter = art.letter;
  p.seconds = kPreviewSeconds;
  return p;
}

float SongPreviewSource::StartSecond(float songSeconds, float previewSeconds) {
  if (songSeconds <= previewSeconds) return 0.0f;
  // For a 15-second preview, a 200-second song starts at min(50, 185) = 50; an 18-second song at
  // min(4.5, 3) = 3, so it ends exactly with the song.
  return std::min(songSeconds * 0.25f, songSeconds - previewSeconds);
}

std::optional<std::filesystem::path> SongPreviewSource::AudioOf(
    const ConfigSongDataItem& song) const {
  std::error_code ec;
  const std::filesystem::path stored = song.GetLocalAudioFilePath();
  // With the error_code form a file system error counts as no file instead of throwing.
  if (std::filesystem::is_regular_file(stored, ec)) return stored;
  if (contentFolder.empty()) return std::nullopt;
  const Result<std::filesystem::path> packed = song.GetPackAudioFilePath(contentFolder);
  if (packed && std::filesystem::is_regular_file(*packed, ec)) return *packed;
  return std::nullopt;
}

std::optional<host::HousePreview> SongPreviewSource::Next() {
  const std::shared_ptr<ConfigSongData>& table = ConfigManager::Instance().configSongData;
  if (!table) return std::nullopt;
  std::vector<ConfigSongData::RecordPtr> locked;
  for (const ConfigSongData::RecordPtr& song : table->GetAllSong()) {
    if (song && IsLocked(*song)) locked.push_back(song);
  }
  // The shuffled order is also the fallback order: a song that cannot be loaded gives way to the
  // next.
  std::shuffle(locked.begin(), locked.end(), rng_);
  for (const ConfigSongData::RecordPtr& song : locked) {
    const std::optional<std::filesystem::path> path = AudioOf(*song);
    if (!path) continue;
    std::string error;
    const std::shared_ptr<host::AudioClip> whole = host::AudioClip::Load(*path, &error);
    if (!whole) {
      host::Log::Warning("No preview of " + song->songName + ": " + error);
      continue;
    }
    // Only the preview's seconds are kept, not the whole song.
    const float start = StartSecond(whole->length(), kPreviewSeconds);
    const auto rate = whole->frequency();
    // Two floats for each frame: 15 seconds at 44100 Hz are 661500 frames, or 1323000 floats.
    std::vector<float> samples(static_cast<std::size_t>(kPreviewSeconds * rate) * 2);
    whole->GetData(samples, static_cast<std::int64_t>(start * static_cast<float>(rate)));
    host::HousePreview preview = Cover(*song);
    preview.clip =
        host::AudioClip::FromSamples(song->storeID + "-preview", std::move(samples), rate);
    return preview;
  }
  return std::nullopt;
}
