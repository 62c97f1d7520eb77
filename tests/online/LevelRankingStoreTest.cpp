// The friends-ranking store: the player order, the own-entry update rule, who the player just
// beat, the warnings of an uninitialised store and the encoded cache file.
#include <gtest/gtest.h>

#include "online/LevelRankingService.hpp"
#include "player/FileUtilities.hpp"
#include "player/GenericSaveLoad.hpp"
#include "player/PlayerDataService.hpp"
#include "tests/support/HostTest.hpp"

namespace {

OnePlayerRankingData Friend(std::string id, std::string name, std::int64_t ranking,
                            std::map<std::int32_t, PlayerSongModel> rank) {
  OnePlayerRankingData f;
  f.id = std::move(id);
  f.name = std::move(name);
  f.totalRanking = ranking;
  f.rank = std::move(rank);
  return f;
}

class LevelRankingStoreTest : public testing_support::HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    PlayerDataService::Instance().Init();
    PlayerDataModel* me = PlayerDataService::Instance().GetPlayerData();
    me->facebook_id = "me";
    me->facebook_name = "Me";
  }
  LevelRankingService& store() { return LevelRankingService::Instance(); }
};

TEST_F(LevelRankingStoreTest, AnUninitialisedStoreAnswersNothingAndWarns) {
  EXPECT_EQ(store().GetRankMeBySong(7), -1);
  EXPECT_FALSE(store().GetYouBeatPlayerBySong(7));
  store().AddorUpdateMeScore(7, 1, 2, 3);
  EXPECT_TRUE(log.Contains("Level Ranking System is not initial"));
  EXPECT_TRUE(store().GetDescFriendList().empty());
}

TEST_F(LevelRankingStoreTest, EntriesFollowThePlayerOrderAndTheOwnUpdateRule) {
  store().Initial();
  EXPECT_TRUE(log.Contains("Khong co du lieu local phan ranking level"));
  // The friends as an answer brings them.
  for (auto f : {Friend("a", "zed", 10, {{7, PlayerSongModel(7, 1, 3, 500)}}),
                 Friend("b", "amy", 20, {{7, PlayerSongModel(7, 1, 3, 500)}}),
                 Friend("c", "bob", 30, {{7, PlayerSongModel(7, 2, 0, 100)}})}) {
    store().infoAllSong->dicFriend[f.id] = f;
  }
  store().UpdateNewRankingData(store().infoAllSong->GetAllFriendByList());
  // Equal crowns, stars and score: by name.
  auto list = store().infoAllSong->GetListPlayerBySongId(7);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].player_name, "bob");
  EXPECT_EQ(list[1].player_name, "amy");
  EXPECT_EQ(list[2].player_name, "zed");
  EXPECT_EQ(store().GetRankMeBySong(7), -1);

  // New: third place (0-based 3 of 4 -> behind everyone).
  store().AddorUpdateMeScore(7, 0, 3, 900);
  EXPECT_EQ(store().GetRankMeBySong(7), 3);
  // More crowns, fewer stars: both taken -> first; beat the one now below.
  store().AddorUpdateMeScore(7, 3, 1, 10);
  EXPECT_EQ(store().GetRankMeBySong(7), 0);
  auto beaten = store().GetYouBeatPlayerBySong(7);
  ASSERT_TRUE(beaten);
  EXPECT_EQ(beaten->player_name, "bob");
  auto& me = store().infoAllSong->dicSong[7].listPlayer[0];
  EXPECT_EQ(me.crown, 3);
  EXPECT_EQ(me.star, 1);
  EXPECT_EQ(me.score, 900);  // a lower score never replaces a higher one
  // Equal crowns, more stars: the stars only. No place change: nobody beaten.
  store().AddorUpdateMeScore(7, 3, 2, 5);
  EXPECT_EQ(me.star, 2);
  EXPECT_FALSE(store().GetYouBeatPlayerBySong(7));
  // Fewer crowns and more stars: the rule takes the stars alone, the crowns stay.
  store().AddorUpdateMeScore(7, 2, 9, 1);
  const auto& after = store().infoAllSong->dicSong[7].listPlayer[0];
  EXPECT_EQ(after.crown, 3);
  EXPECT_EQ(after.star, 9);
  EXPECT_EQ(after.score, 900);

  const auto desc = store().GetDescFriendList();
  ASSERT_EQ(desc.size(), 4u);  // the friends and the player
  EXPECT_EQ(desc[0].id, "c");
}

TEST_F(LevelRankingStoreTest, TheCacheIsKeptEncodedAndADamagedOneStartsEmpty) {
  store().Initial();
  store().infoAllSong->dicFriend["a"] = Friend("a", "Ann", 10, {{4, PlayerSongModel(4, 0, 2, 70)}});
  store().UpdateNewRankingData(store().infoAllSong->GetAllFriendByList());
  store().FinishParseUpdate();
  const auto raw = FileUtilities::LoadFile(LevelRankingService::kCacheFile);
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->find("Ann"), std::string::npos);  // not in the clear
  Restart();
  PlayerDataService::Instance().Init();
  store().Initial();
  ASSERT_EQ(store().infoAllSong->GetListPlayerBySongId(4).size(), 1u);
  EXPECT_EQ(store().infoAllSong->GetListPlayerBySongId(4)[0].player_name, "Ann");

  ASSERT_TRUE(GenericSaveLoad::SaveTextToFile("{not json", LevelRankingService::kCacheFile));
  Restart();
  PlayerDataService::Instance().Init();
  store().Initial();
  EXPECT_TRUE(log.Contains("parse json failed:"));
  EXPECT_TRUE(store().infoAllSong->GetListPlayerBySongId(4).empty());
}

}  // namespace
