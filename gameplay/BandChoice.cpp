// Band choice per song and the bests of chosen bands in the settings store.
#include "gameplay/BandChoice.hpp"

#include <algorithm>

#include "host/core/Settings.hpp"
#include "host/ui/Localization.hpp"
#include "player/PlayerDataModel.hpp"
#include "player/SongBest.hpp"
#include "startup/ConfigManager.hpp"
#include "startup/ConfigSongDataItem.hpp"

namespace {
// NUM_TYPE is the count of bands, so valid values run from 0 to NUM_TYPE - 1. The -1 that
// ChosenFor reads for a missing key fails this test.
bool IsBand(int value) {
  return value >= 0 && value < static_cast<int>(Difficulty::NUM_TYPE);
}
}  // namespace

bool BandChoice::Enabled() {
  return host::Settings::GetInt(kEnabledKey, 0) != 0;
}

void BandChoice::SetEnabled(bool enabled) {
  host::Settings::SetInt(kEnabledKey, enabled ? 1 : 0);
  host::Settings::Save();
}

std::string BandChoice::ChoiceKey(int songId) {
  return "SONG_DIFFICULTY " + std::to_string(songId);
}

// Each measure, song and band has its own key: "SCORE" for song 12 gives "BAND_BEST_SCORE 12 "
// followed by the band's name. Changing a name in ToString would therefore cut off the bests
// already stored under it.
std::string BandChoice::BestKey(const char* what, int songId, Difficulty band) {
  return std::string("BAND_BEST_") + what + " " + std::to_string(songId) + " " + ToString(band);
}

std::optional<Difficulty> BandChoice::ChosenFor(int songId) {
  const int value = host::Settings::GetInt(ChoiceKey(songId), -1);
  // A stored number outside the range counts as no choice, so it is never cast to a band.
  if (!IsBand(value)) return std::nullopt;
  return static_cast<Difficulty>(value);
}

void BandChoice::Choose(int songId, Difficulty band) {
  if (!IsBand(static_cast<int>(band))) return;
  host::Settings::SetInt(ChoiceKey(songId), static_cast<int>(band));
  host::Settings::Save();
}

void BandChoice::Forget(int songId) {
  host::Settings::DeleteKey(ChoiceKey(songId));
  host::Settings::Save();
}

Difficulty BandChoice::Step(const ConfigSongDataItem& song, int direction) {
  const int last = static_cast<int>(Difficulty::NUM_TYPE) - 1;
  // The step starts from the band in effect, which is the catalogue's while choices are switched
  // off, even if another one is stored.
  const int now = static_cast<int>(BandFor(song));
  // Steps stop at both ends: from band 0, a direction of -1 gives clamp(-1, 0, last) = 0.
  const auto band = static_cast<Difficulty>(std::clamp(now + direction, 0, last));
  // Landing on the catalogue's band deletes the choice instead of storing it, so the song keeps
  // following the catalogue if its band changes there.
  if (band == CatalogueBand(song)) {
    Forget(song.id);
  } else {
    Choose(song.id, band);
  }
  return band;
}

Difficulty BandChoice::CatalogueBand(const ConfigSongDataItem& song) {
  const auto& catalogue = ConfigManager::Instance().configSongData;
  // The item passed in may carry a band of its own, so the catalogue is asked by id first. The
  // item's band serves only when there is no catalogue or no entry.
  if (catalogue != nullptr) {
    if (const auto entry = catalogue->GetSongDataItemById(song.id)) return entry->difficult;
  }
  return song.difficult;
}

Difficulty BandChoice::BandFor(const ConfigSongDataItem& song) {
  const Difficulty catalogue = CatalogueBand(song);
  if (!Enabled()) return catalogue;
  return ChosenFor(song.id).value_or(catalogue);
}

Difficulty BandChoice::BandForRun(const ConfigSongDataItem& song) {
  // An item that already carries a band other than the catalogue's keeps it, ahead of the stored
  // choice and even while choices are switched off.
  if (song.difficult != CatalogueBand(song)) return song.difficult;
  return BandFor(song);
}

int BandChoice::BestScore(const PlayerDataModel& record, const ConfigSongDataItem& song,
                          Difficulty band) {
  // Bests on the catalogue's band live in the player's record, all others in the settings.
  // BestBefore and StoreBest split the same way and must stay in step with this.
  if (!IsCatalogueBand(song, band)) return std::max(0, BestOn(song.id, band).score);
  const auto it = record.SongData().find(song.id);
  return it == record.SongData().end() ? 0 : it->second.score;
}

PlayerSongModel BandChoice::BestOn(int songId, Difficulty band) {
  // The score key stands for the whole best: without it, stars and crowns are not read either.
  // StoreBest writes all three together.
  if (!host::Settings::HasKey(BestKey("SCORE", songId, band))) return {};
  return PlayerSongModel(songId, host::Settings::GetInt(BestKey("CROWN", songId, band), 0),
                         host::Settings::GetInt(BestKey("STAR", songId, band), 0),
                         host::Settings::GetInt(BestKey("SCORE", songId, band), 0));
}

bool BandChoice::RecordRun(PlayerDataModel& record, const ConfigSongDataItem& song, Difficulty band,
                           int crown, int star, int score) {
  // The old best is read before anything is written, since the result is worked out from it and
  // this run.
  const SongBest after =
      SongBest::After(BestBefore(record, song, band), song.id, crown, star, score);
  if (after.changed) StoreBest(record, song, band, after.best);
  return after.changed;
}

PlayerSongModel BandChoice::BestBefore(const PlayerDataModel& record,
                                       const ConfigSongDataItem& song, Difficulty band) {
  return IsCatalogueBand(song, band) ? record.SongBestOf(song.id) : BestOn(song.id, band);
}

void BandChoice::StoreBest(PlayerDataModel& record, const ConfigSongDataItem& song, Difficulty band,
                           const PlayerSongModel& best) {
  if (IsCatalogueBand(song, band)) {
    record.StoreSongBest(best);
    return;
  }
  // The record's own rule, kept under the band's keys.
  host::Settings::SetInt(BestKey("SCORE", song.id, band), best.score);
  host::Settings::SetInt(BestKey("STAR", song.id, band), best.star);
  host::Settings::SetInt(BestKey("CROWN", song.id, band), best.crown);
  host::Settings::Save();
}

std::string BandChoice::DisplayName(Difficulty band) {
  const std::string key = std::string("band_") + ToString(band);
  host::Localization& texts = host::Localization::Instance();
  return texts.Exists(key) ? texts.Get(key) : std::string(ToString(band));
}
