// Player record rules: marks, favourites, song bests, totals, levels, times and ranking order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "player/CompareInfoPlayerInSong.hpp"
#include "player/DateTimeTicks.hpp"
#include "player/PlayerDataModel.hpp"
#include "tests/player/PlayerTestSupport.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using testing_support::HostTest;

// Checks the rules of the in-memory player record, the game time block it carries and the ranking
// order of players in a song, without starting the player service. The fixture loads a two-song
// catalogue before a test body runs, because a new record is built from its first song. Tests then
// change a record through its methods or set its fields directly, and read back both the values
// and the two marks, is_need_save and is_need_sync. Tables of cases spell out the song best and
// experience rules as start state, input and result. The comparison test needs no catalogue and
// runs without the fixture.
class PlayerDataModelTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    player_test::LoadCatalogue({{11, 0}, {12, 30}});
  }
  // Dereferences the result of CreateNew unchecked, so it may be called only while a catalogue is
  // loaded; without one CreateNew gives no record.
  PlayerDataModel NewRecord() { return *PlayerDataModel::CreateNew(); }
  // Marked and Unmarked are not opposites: a record with one mark raised, as after NeedSaveOnly,
  // fails both.
  static bool Marked(const PlayerDataModel& r) { return r.is_need_save && r.is_need_sync; }
  static bool Unmarked(const PlayerDataModel& r) { return !r.is_need_save && !r.is_need_sync; }
};

TEST_F(PlayerDataModelTest, ANewRecordHoldsTheFirstCatalogueSong) {
  const PlayerDataModel r = NewRecord();
  EXPECT_EQ(r.index_update, 1);
  EXPECT_EQ(r.life, 30);
  EXPECT_EQ(r.level, 1);
  EXPECT_EQ(r.last_song_played_id, 11);
  ASSERT_EQ(r.song_data.size(), 1u);
  EXPECT_EQ(r.song_data.at(11), PlayerSongModel(11, 0, 0, 0));
  EXPECT_TRUE(r.song_buy.empty());
  EXPECT_FALSE(r.favorite);
  EXPECT_FALSE(r.one_signal_user_id);
  EXPECT_TRUE(r.sync_local_data);
  EXPECT_TRUE(Unmarked(r));
  EXPECT_EQ(r.device_id, r.device_sync_name);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(r.device_id.rfind("anr_", 0), 0u) << r.device_id;
  EXPECT_EQ(r.device_id.find('-'), std::string::npos);
  for (const char c : r.device_id) EXPECT_FALSE(c >= 'A' && c <= 'Z') << r.device_id;
  EXPECT_FALSE(r.device_model.empty());

  // This comes last because it takes the song configuration away, after which NewRecord would
  // dereference an empty result. CreateNew must then fail and say why through the error text.
  ConfigManager::Instance().configSongData.reset();
  std::string error;
  EXPECT_FALSE(PlayerDataModel::CreateNew(&error));
  EXPECT_FALSE(error.empty());
}

TEST_F(PlayerDataModelTest, WritesRaiseBothMarksOnlyWhenTheValueChanges) {
  // The first function writes the value a new record already holds, the second a different one.
  // The cases therefore depend on the starting values, such as 30 lives and level 1, and must
  // follow if those change.
  struct Case {
    const char* name;
    std::function<void(PlayerDataModel&)> same;
    std::function<void(PlayerDataModel&)> other;
  };
  const std::vector<Case> cases = {
      {"Ruby", [](auto& r) { r.Ruby(0); }, [](auto& r) { r.Ruby(5); }},
      {"Life", [](auto& r) { r.Life(30); }, [](auto& r) { r.Life(29); }},
      {"Level", [](auto& r) { r.Level(1); }, [](auto& r) { r.Level(2); }},
      {"FacebookId", [](auto& r) { r.FacebookId(""); }, [](auto& r) { r.FacebookId("f1"); }},
      {"Email", [](auto& r) { r.Email(std::string()); }, [](auto& r) { r.Email("a@b"); }},
      {"LastLogin", [](auto& r) { r.LastLogin(0); }, [](auto& r) { r.LastLogin(9); }},
      {"OneSignalUserID", [](auto& r) { r.OneSignalUserID(std::nullopt); },
       [](auto& r) { r.OneSignalUserID(std::string("u")); }},
      {"SyncLocalData", [](auto& r) { r.SyncLocalData(::SyncLocalData()); },
       [](auto& r) {
         ::SyncLocalData block;
         // One differing member is enough to count as a change, so the setter has to compare the
         // contents of the block.
         block.is_alpha_user = true;
         r.SyncLocalData(block);
       }},
  };
  for (const Case& c : cases) {
    // A fresh record per case is needed because raised marks stay up and would hide a setter that
    // fails to raise them.
    PlayerDataModel r = NewRecord();
    c.same(r);
    EXPECT_TRUE(Unmarked(r)) << c.name;
    c.other(r);
    EXPECT_TRUE(Marked(r)) << c.name;
  }
  PlayerDataModel r = NewRecord();
  // The device texts are outside the marking rule: even a new value leaves both marks down.
  r.DeviceModel("another");
  r.DeviceName("another");
  r.DeviceOS("another");
  EXPECT_TRUE(Unmarked(r));
  r.SongBuy(r.song_buy);
  EXPECT_TRUE(Marked(r)) << "SongBuy marks even unchanged";

  PlayerDataModel s = NewRecord();
  s.NeedSaveOnly();
  EXPECT_TRUE(s.is_need_save);
  EXPECT_FALSE(s.is_need_sync);
}

TEST_F(PlayerDataModelTest, ReadsThatRepairTheRecordDoNotMarkIt) {
  PlayerDataModel r = NewRecord();
  // The field is set directly, since a setter might raise the marks that this test expects to stay
  // down. Reading then turns -50 into 0 and stores the 0 back in the record.
  r.last_time_disconnect = -50;
  EXPECT_EQ(r.LastTimeDisconnect(), 0);
  EXPECT_EQ(r.last_time_disconnect, 0);
  r.device_sync_name.clear();
  EXPECT_EQ(r.DeviceSyncName(), PlayerDataModel::GetDeviceId());
  r.sync_local_data.reset();
  // The getter recreates the missing block and returns a reference into the record, so the 5 lands
  // in the record itself, where ResetUpdateTurn later finds it and sets it to 0.
  r.SyncLocalData().last_update_turn = 5;
  EXPECT_TRUE(r.sync_local_data);
  EXPECT_TRUE(Unmarked(r));
  r.ResetUpdateTurn();
  EXPECT_EQ(r.sync_local_data->last_update_turn, 0);
  EXPECT_TRUE(Marked(r));
}

// The result of SetFavorite does not mean success. It is true for the call that adds the song, and
// false both for a repeated add and for a removal that worked.
TEST_F(PlayerDataModelTest, FavouritesAreAddedOnceAndRemoved) {
  PlayerDataModel r = NewRecord();
  EXPECT_TRUE(r.SetFavorite(5, true));
  EXPECT_TRUE(Marked(r));
  // Lowering the marks by hand lets the next check prove that the repeated add raised them itself.
  r.is_need_save = r.is_need_sync = false;
  EXPECT_FALSE(r.SetFavorite(5, true));
  EXPECT_TRUE(Marked(r)) << "marks are raised in every case";
  EXPECT_EQ(*r.GetListIdSongFavourite(), std::vector<std::int32_t>{5});
  EXPECT_FALSE(r.SetFavorite(5, false));
  EXPECT_TRUE(r.favorite->empty());
  PlayerDataModel fresh = NewRecord();
  EXPECT_FALSE(fresh.SetFavorite(3, false));
  EXPECT_TRUE(fresh.favorite) << "the list exists after the first call";
}

// Score and crowns never fall below the stored best. Stars also keep the higher value, except when
// the run brings more crowns: then the run's stars replace the old ones, so crown 0 with 3 stars
// becomes crown 1 with 1 star. A run with fewer crowns can still raise the stars, as 2 to 3 in the
// last case.
TEST_F(PlayerDataModelTest, SongBestsFollowTheStarAndCrownRules) {
  struct Case {
    const char* name;
    PlayerSongModel stored;  // id 0 means no entry yet
    int crown, star, score;
    bool changed;
    PlayerSongModel expected;
  };
  const std::vector<Case> cases = {
      {"first run", {0, 0, 0, 0}, 0, 2, 500, true, {7, 0, 2, 500}},
      {"worse run", {7, 0, 3, 900}, 0, 3, 100, false, {7, 0, 3, 900}},
      {"better score only", {7, 0, 3, 900}, 0, 3, 1000, true, {7, 0, 3, 1000}},
      {"more stars", {7, 0, 1, 900}, 0, 2, 10, true, {7, 0, 2, 900}},
      {"fewer stars", {7, 0, 3, 900}, 0, 1, 10, false, {7, 0, 3, 900}},
      {"first crown drops stars", {7, 0, 3, 900}, 1, 1, 10, true, {7, 1, 1, 900}},
      {"fewer crowns", {7, 2, 2, 900}, 1, 3, 10, true, {7, 2, 3, 900}},
  };
  for (const Case& c : cases) {
    PlayerDataModel r = NewRecord();
    // With id 0 nothing is stored, so UpdateSongDataScore has to create the entry for song 7 by
    // itself.
    if (c.stored.id != 0)
      r.song_data[7] = PlayerSongModel(7, c.stored.crown, c.stored.star, c.stored.score);
    EXPECT_EQ(r.UpdateSongDataScore(7, c.crown, c.star, c.score), c.changed) << c.name;
    EXPECT_EQ(r.song_data.at(7), c.expected) << c.name;
    EXPECT_EQ(Marked(r), c.changed) << c.name;
  }
}

TEST_F(PlayerDataModelTest, TotalsCountStarsOnlyForSongsWithoutCrowns) {
  PlayerDataModel r = NewRecord();
  r.song_data.clear();
  r.song_data[1] = PlayerSongModel(1, 0, 3, 0);
  r.song_data[2] = PlayerSongModel(2, 0, 4, 0);
  r.song_data[3] = PlayerSongModel(3, 2, 3, 0);
  // A negative crown count is added as it stands: 2 + -1 gives the total of 1 below, and setting
  // it to 0 raises the total to 2. The stars are 3 + 4 = 7, as song 3 has crowns and its 3 stars
  // are left out.
  r.song_data[4] = PlayerSongModel(4, -1, 0, 0);
  EXPECT_EQ(r.GetTotalStar(), 7);
  EXPECT_EQ(r.GetTotalCrown(), 1);
  r.song_data[4].crown = 0;
  EXPECT_EQ(r.GetTotalCrown(), 2);
  // A crown outweighs stars by 10000, so two crowns and seven stars rank as 20007.
  EXPECT_EQ(r.GetTotalRanking(), 2 * 10000 + 7);
  EXPECT_TRUE(r.SongPlayed(3));
  EXPECT_FALSE(r.SongPlayed(99));
}

// exp_next_level holds what is still missing, and the table row for a level is its full need. From
// level 1 with 10 missing, 400 points leave 390 at level 2, whose 200 leave 190 at level 3, so 300
// - 190 = 110 remain. A new player's 0 at level 1 stands for the whole row of 100. The 0 row ends
// the climb at level 3, where surplus points are dropped.
TEST_F(PlayerDataModelTest, ExperienceCountsDownAndCarriesIntoLaterLevels) {
  player_test::LoadUserLevels({100, 200, 300, 0});
  struct Case {
    const char* name;
    int level, expNext, exp;
    std::vector<std::int32_t> reached;
    int levelAfter, expNextAfter;
  };
  const std::vector<Case> cases = {
      {"new player, one level", 1, 0, 250, {2}, 2, 50},
      {"new player, nothing reached", 1, 0, 40, {}, 1, 60},
      {"exactly the rest", 2, 20, 20, {3}, 3, 300},
      {"two levels at once", 1, 10, 400, {2, 3}, 3, 110},
      {"up to the last level", 2, 200, 100000, {3}, 3, 0},
      {"at the last level", 3, 50, 5000, {}, 3, 0},
      {"count-down above need is lowered", 2, 999, 0, {}, 2, 200},
      {"top level", 4, 0, 5000, {}, 4, 0},
  };
  for (const Case& c : cases) {
    PlayerDataModel r = NewRecord();
    r.level = c.level;
    r.exp_next_level = c.expNext;
    EXPECT_EQ(r.AddExpLevel(c.exp), c.reached) << c.name;
    EXPECT_EQ(r.level, c.levelAfter) << c.name;
    EXPECT_EQ(r.exp_next_level, c.expNextAfter) << c.name;
  }
}

TEST_F(PlayerDataModelTest, ExperienceWithABrokenTableIsLoggedAndGivesNoLevels) {
  PlayerDataModel r = NewRecord();
  // This test has loaded no level table so far, so the call must log an error and return an empty
  // list.
  EXPECT_TRUE(r.AddExpLevel(50).empty());
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "AddExpLevel :"));

  player_test::LoadUserLevels({100, 200});  // no terminating row of 0
  // Cleared so that the second check cannot be met by the message from the first call.
  log.Clear();
  // The 50 points cover the 10 missing at level 2, but the table has no row to carry the rest
  // into. The level must stay at 2 instead of moving past the table.
  r.level = 2;
  r.exp_next_level = 10;
  EXPECT_TRUE(r.AddExpLevel(50).empty());
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "AddExpLevel :"));
  EXPECT_EQ(r.level, 2);
}

TEST_F(PlayerDataModelTest, GameTimeStaysInsideItsWindow) {
  ::SyncLocalData block;
  // The clock is read before and after the call, so the time taken must lie between the two
  // readings whatever the machine's time is.
  const std::int64_t before = DateTimeTicks::LocalNow();
  const std::int64_t now = block.GetCurrentTime();
  EXPECT_GE(now, before);
  EXPECT_LE(now, DateTimeTicks::LocalNow());
  EXPECT_EQ(block.current_game_time, now);
  EXPECT_EQ(block.GetCurrentTime(), now) << "kept once taken";

  const std::int64_t y2020 = DateTimeTicks::FromCivil(2020, 5, 1);
  block.SetCurrentTime(y2020);
  EXPECT_EQ(block.current_game_time, y2020);
  // Both limits are themselves outside the window, and a refused time leaves the earlier one in
  // place. The accepted value one tick above the earliest limit shows how tight the lower edge is.
  for (const std::int64_t refused :
       {SyncLocalData::kEarliestGameTime, SyncLocalData::kLatestGameTime,
        DateTimeTicks::FromCivil(2060, 1, 1), DateTimeTicks::FromCivil(2010, 1, 1),
        std::int64_t{-1}}) {
    block.SetCurrentTime(refused);
    EXPECT_EQ(block.current_game_time, y2020);
  }
  block.SetCurrentTime(SyncLocalData::kEarliestGameTime + 1);
  EXPECT_EQ(block.current_game_time, SyncLocalData::kEarliestGameTime + 1);
}

TEST(CompareInfoPlayerInSongTest, CrownsThenStarsThenScoreThenName) {
  using R = InfoPlayerInSong;
  // In the first three pairs the lower-ranking fields favour the second player, so the deciding
  // field has to win against them. Names compare without regard to case first, putting amy before
  // Bob where plain byte order would not; for names equal apart from case, lower case comes first.
  const std::vector<std::pair<R, R>> before = {
      {R("a", "zed", 2, 0, 0), R("b", "amy", 1, 3, 999)},
      {R("a", "zed", 1, 3, 0), R("b", "amy", 1, 2, 999)},
      {R("a", "zed", 1, 2, 1000), R("b", "amy", 1, 2, 999)},
      {R("a", "amy", 1, 2, 999), R("b", "Bob", 1, 2, 999)},
      {R("a", "bea", 1, 2, 999), R("b", "Bea", 1, 2, 999)},
      {R("a", "Bea", 1, 2, 999), R("b", "bob", 1, 2, 999)},
  };
  for (const auto& [a, b] : before) {
    // A negative result puts the first player ahead. Swapping the arguments must flip the sign,
    // which sorting relies on.
    EXPECT_LT(CompareInfoPlayerInSong::Compare(a, b), 0) << a.player_name << " " << b.player_name;
    EXPECT_GT(CompareInfoPlayerInSong::Compare(b, a), 0) << a.player_name << " " << b.player_name;
  }
  // The ids differ and the result is still 0, so equality here means equal rank, not the same
  // player.
  EXPECT_EQ(CompareInfoPlayerInSong::Compare(R("a", "same", 1, 1, 1), R("b", "same", 1, 1, 1)), 0);
}

}  // namespace
