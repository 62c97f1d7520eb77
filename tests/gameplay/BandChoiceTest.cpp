// The band a song plays on (opt-in choice, else the catalogue's) and a run on a chosen band
// kept apart from the record's best of the catalogue's band.
#include <gtest/gtest.h>

#include "gameplay/BandChoice.hpp"
#include "host/core/Settings.hpp"
#include "player/PlayerDataModel.hpp"
#include "startup/ConfigManager.hpp"
#include "startup/ConfigSongData.hpp"
#include "startup/ConfigSongDataItem.hpp"
#include "tests/support/HostTest.hpp"
#include "util/JsonSerializer.hpp"

namespace {

using testing_support::HostTest;

class BandChoiceTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    song.id = 12;
    song.difficult = Difficulty::Advanced;
  }
  ConfigSongDataItem song;
};

TEST_F(BandChoiceTest, TheChoiceCountsOnlyWhenThePlayerOptedIn) {
  struct Case {
    bool enabled;
    int stored;  // -1: none
    Difficulty plays;
  };
  const Case cases[] = {{false, -1, Difficulty::Advanced},
                        {false, 0, Difficulty::Advanced},
                        {true, -1, Difficulty::Advanced},
                        {true, 0, Difficulty::SuperEasy},
                        {true, 4, Difficulty::SuperHard},
                        {true, 5, Difficulty::Advanced},  // no band: the catalogue's
                        {true, -7, Difficulty::Advanced}};
  for (const Case& c : cases) {
    host::Settings::DeleteAll();
    BandChoice::SetEnabled(c.enabled);
    if (c.stored != -1) host::Settings::SetInt(BandChoice::ChoiceKey(song.id), c.stored);
    EXPECT_EQ(BandChoice::BandFor(song), c.plays) << c.enabled << " " << c.stored;
  }
  BandChoice::SetEnabled(true);
  BandChoice::Choose(song.id, Difficulty::Easy);
  EXPECT_EQ(BandChoice::BandFor(song), Difficulty::Easy);
  ConfigSongDataItem other = song;
  other.id = 13;
  EXPECT_EQ(BandChoice::BandFor(other), Difficulty::Advanced) << "the choice is per song";
  BandChoice::Forget(song.id);
  EXPECT_EQ(BandChoice::BandFor(song), Difficulty::Advanced);
}

TEST_F(BandChoiceTest, TheRowsChooserStepsWithinTheFiveBands) {
  BandChoice::SetEnabled(true);
  const struct {
    int direction;
    Difficulty band;
  } steps[] = {{+1, Difficulty::SuperHard}, {+1, Difficulty::SuperHard},
               {-1, Difficulty::Advanced},  {-1, Difficulty::Normal},
               {-1, Difficulty::Easy},      {-1, Difficulty::SuperEasy},
               {-1, Difficulty::SuperEasy}};
  for (const auto& s : steps) {
    EXPECT_EQ(BandChoice::Step(song, s.direction), s.band);
    EXPECT_EQ(BandChoice::BandFor(song), s.band);
  }
  // Back on the catalogue's band, no choice is kept.
  while (BandChoice::BandFor(song) != Difficulty::Advanced) BandChoice::Step(song, +1);
  EXPECT_FALSE(BandChoice::ChosenFor(song.id).has_value());
}

TEST_F(BandChoiceTest, ARunOnAChosenBandIsSavedApartFromTheCataloguesBest) {
  PlayerDataModel record;
  ASSERT_TRUE(BandChoice::RecordRun(record, song, Difficulty::Advanced, 0, 2, 150));
  const std::string before = JsonSerializer::Serialize(record);
  ASSERT_EQ(record.SongData().at(song.id).score, 150);

  // A better run on Super Hard leaves the record's entry exactly as it was.
  EXPECT_TRUE(BandChoice::RecordRun(record, song, Difficulty::SuperHard, 1, 3, 400));
  EXPECT_EQ(JsonSerializer::Serialize(record), before);
  const PlayerSongModel hard = BandChoice::BestOn(song.id, Difficulty::SuperHard);
  EXPECT_EQ(hard, PlayerSongModel(song.id, 1, 3, 400));
  EXPECT_EQ(BandChoice::BestOn(song.id, Difficulty::Easy).id, -1);

  // A worse run on that band changes nothing; the catalogue's band still goes to the record.
  EXPECT_FALSE(BandChoice::RecordRun(record, song, Difficulty::SuperHard, 0, 1, 90));
  EXPECT_EQ(BandChoice::BestOn(song.id, Difficulty::SuperHard), hard);
  EXPECT_TRUE(BandChoice::RecordRun(record, song, Difficulty::Advanced, 0, 3, 200));
  EXPECT_EQ(record.SongData().at(song.id).score, 200);
  EXPECT_EQ(BandChoice::BestOn(song.id, Difficulty::SuperHard), hard);

  // Band bests survive a restart.
  host::Settings::Save();
  host::Settings::Unload();
  EXPECT_EQ(BandChoice::BestOn(song.id, Difficulty::SuperHard), hard);
}

TEST_F(BandChoiceTest, TheRunsItemMayCarryTheChosenBandTheCatalogueStillTellsTheDefault) {
  auto catalogue = ConfigSongData::LoadCatalogue(
      "id\tsongName\tstoreID\tauthor\tlevelUnlock\tpriceRuby\tsongLoop\tversionNoteData\t"
      "versionAudioFile\turlNoteData\turlAudioFile\tgameSpeedBegin\tgameSpeedIncrease\t"
      "str_SongClip\tstr_SongSpeed\tbeginDistanceBySecond\taddExtraDistance\ttypeSong\tCategory\n"
      "12\tLullaby\tlullaby\tJ. B.\t1\t0\t1\t1\t1\tsongs/lullaby.mid\tsongs/lullaby.mp3\t1\t0.2\t"
      "0,21.557,65.567\t1,1.1,1.2\t1153\t1153\tHOT\t1\n");
  ASSERT_TRUE(catalogue) << catalogue.Error();
  ConfigManager::Instance().configSongData = *catalogue;
  // As the game starts a run on the chosen band: the run's copy of the entry carries it.
  ConfigSongDataItem run = song;
  run.difficult = Difficulty::Easy;
  EXPECT_EQ(BandChoice::CatalogueBand(run), Difficulty::Advanced);
  PlayerDataModel record;
  EXPECT_TRUE(BandChoice::RecordRun(record, run, Difficulty::Easy, 0, 3, 300));
  EXPECT_EQ(record.SongData().count(song.id), 0u) << "the record's entry is the catalogue band's";
  EXPECT_EQ(BandChoice::BestScore(record, run, Difficulty::Easy), 300);
  EXPECT_EQ(BandChoice::BestScore(record, run, Difficulty::Advanced), 0);
  ConfigManager::Instance().configSongData.reset();
}

}  // namespace
