// The player's choice of difficulty band per song (opt-in; without it every song plays on the
// catalogue's band), and the bests of runs on a chosen band, kept apart from the record's
// best of the catalogue's band.
#pragma once

#include <optional>
#include <string>

#include "player/PlayerSongModel.hpp"
#include "song/Types.hpp"

class ConfigSongDataItem;
class PlayerDataModel;

class BandChoice {
 public:
  static constexpr const char* kEnabledKey = "CHOOSE_DIFFICULTY";

  static bool Enabled();
  static void SetEnabled(bool enabled);

  // The band a run of this song plays: the stored choice when the setting is on and a choice
  // was made, else the catalogue's band.
  static Difficulty BandFor(const ConfigSongDataItem& song);
  // The band a run of this item plays: an item whose band was already set apart from the
  // catalogue's (a command-line --difficulty) keeps it, otherwise BandFor.
  static Difficulty BandForRun(const ConfigSongDataItem& song);
  // The stored choice for a song (none when never chosen or when the stored value is no band).
  static std::optional<Difficulty> ChosenFor(int songId);
  static void Choose(int songId, Difficulty band);
  // Back to the catalogue's band for this song.
  static void Forget(int songId);
  // The song list row's chooser: one band easier (-1) or harder (+1) than the one the song
  // plays now, kept between Super Easy and Super Hard; stored and answered. Choosing the
  // catalogue's band forgets the choice.
  static Difficulty Step(const ConfigSongDataItem& song, int direction);

  // The song's band in the catalogue (the loaded catalogue's entry of its id; the item's own
  // band when there is no catalogue or no such entry): a run item may carry the chosen band.
  static Difficulty CatalogueBand(const ConfigSongDataItem& song);
  // A band's name as players read it, in the current language ("Super Easy").
  static std::string DisplayName(Difficulty band);
  static bool IsCatalogueBand(const ConfigSongDataItem& song, Difficulty band) {
    return band == CatalogueBand(song);
  }
  // Records a finished run: on the catalogue's band into the player record's song entry as
  // before, on any other band into that band's own best. True when a best changed.
  static bool RecordRun(PlayerDataModel& record, const ConfigSongDataItem& song, Difficulty band,
                        int crown, int star, int score);
  // The best a run on `band` is measured against (id -1 when there is none).
  static PlayerSongModel BestBefore(const PlayerDataModel& record, const ConfigSongDataItem& song,
                                    Difficulty band);
  // Keeps a run's new best where BestBefore reads it.
  static void StoreBest(PlayerDataModel& record, const ConfigSongDataItem& song, Difficulty band,
                        const PlayerSongModel& best);
  // The best on a band other than the catalogue's (id -1 when there is none).
  static PlayerSongModel BestOn(int songId, Difficulty band);
  // The best score to show after a run on `band`: the record's on the catalogue's band, else
  // that band's own.
  static int BestScore(const PlayerDataModel& record, const ConfigSongDataItem& song,
                       Difficulty band);

  // Settings keys of a song's choice and of its band bests.
  static std::string ChoiceKey(int songId);
  static std::string BestKey(const char* what, int songId, Difficulty band);
};
