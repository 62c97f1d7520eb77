// Player service: first start, the golden profile, legacy migration, rejected profiles,
// purchases, currencies, lives, notifications and saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/core/AtomicFile.hpp"
#include "player/DateTimeTicks.hpp"
#include "player/Encryption.hpp"
#include "player/FileUtilities.hpp"
#include "player/GameConsts.hpp"
#include "player/PlayerDataService.hpp"
#include "tests/player/PlayerTestSupport.hpp"
#include "tests/support/HostTest.hpp"
#include "util/MessageBus.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::HostTest;

// Takes the player service through starts, saves and restarts, comparing the record in memory, the
// stored JSON, the log and the bus messages. Depending on the files it finds, Init loads the
// profile, keeps a rejected one aside, migrates an earlier save or starts a new player. The
// service, catalogue and message bus are shared instances, so the catalogue and the subscriptions
// must be in place before Init and set up again after a restart. Messages reach the tests when a
// frame runs. Long inputs are read from fixture files, and a missing one throws.
std::string Fixture(const char* name) {
  auto text = host::ReadWholeFile(fs::path(TILES_PLAYER_TEST_DATA) / name);
  if (!text) throw std::runtime_error(std::string("missing fixture ") + name);
  return *text;
}

class PlayerDataServiceTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    Prepare();
  }
  // What start-up has done before the service runs: catalogue loaded, bus listening.
  void Prepare() {
    // Pairs of song id and price. Song 11 is the one a new player gets, and 12, at 30 diamonds, is
    // the one the purchase test buys. Id 99, which the migration test expects to be dropped, is
    // not listed.
    player_test::LoadCatalogue({{11, 0}, {12, 30}, {3, 10}});
    for (MessageBusType type : {MessageBusType::DiamondChanged, MessageBusType::LifeChanged,
                                MessageBusType::CoinChanged, MessageBusType::UserDataChanged}) {
      MessageBus::Instance()->Subscribe(type, recorder);
    }
  }
  // Drops the running state but leaves the data folder, so the next Init reads what the earlier
  // game stored. Prepare has to run again because the new state has neither catalogue nor
  // subscriptions.
  void RestartGame() {
    Restart();
    Prepare();
  }
  PlayerDataService& service() { return PlayerDataService::Instance(); }
  // Dereferences without a check, and GetPlayerData returns null before Init, so use this only
  // after it.
  PlayerDataModel& record() { return *service().GetPlayerData(); }
  fs::path profilePath() const { return dataDir / "ProfileService"; }
  // ASSERT_TRUE needs a void function, and on failure it leaves only this helper; the calling test
  // goes on.
  void WriteProfileBytes(const std::string& bytes) {
    ASSERT_TRUE(FileUtilities::SaveFile(bytes, GameConsts::USER_DATA_PROFILE));
  }
  // A missing or unreadable file gives an empty string, the same as an empty file. Tests that care
  // about the difference ask the file system.
  std::string ProfileBytes() const { return host::ReadWholeFile(profilePath()).value_or(""); }
  // Goes through DecodeData, so it reads encoded and plain profiles alike. Damaged text makes
  // json::parse throw, which fails the test.
  json StoredProfile() const { return json::parse(FileUtilities::DecodeData(ProfileBytes())); }
  // Runs one frame so that waiting messages reach the recorder, then hands the list over and
  // leaves it empty. Calling it and dropping the result therefore clears away what earlier steps
  // caused.
  std::vector<MessageBusType> Delivered() {
    Frames(1);
    return std::exchange(messages, {});
  }

  std::vector<MessageBusType> messages;
  // Keeps delivery order and repeats, so tests can check how often and in what order messages
  // came, not only that they came.
  MessageHandler recorder = [this](const Message& m) { messages.push_back(m.messageType); };
};

TEST_F(PlayerDataServiceTest, FirstStartCreatesAndWritesANewPlayer) {
  EXPECT_EQ(service().GetPlayerData(), nullptr) << "nothing before Init";
  service().Init();
  const PlayerDataModel& r = record();
  EXPECT_EQ(r.life, 15);
  EXPECT_EQ(r.level, 1);
  EXPECT_EQ(r.ruby, 0);
  ASSERT_EQ(r.song_data.size(), 1u);
  EXPECT_TRUE(r.song_data.count(11));
  // Init has already saved the new record, so the mark is clear in memory and, as checked below,
  // in the file.
  EXPECT_FALSE(r.is_need_save);
  EXPECT_TRUE(log.Contains(host::LogLevel::Warning, "InitNewData PlayerDataService"));
  EXPECT_TRUE(log.Contains(host::LogLevel::Warning, "khong co du lieu cu truoc do"));
  ASSERT_TRUE(fs::exists(profilePath()));
  const json stored = StoredProfile();
  EXPECT_EQ(stored["life"], 15);
  EXPECT_EQ(stored["is_need_save"], false);
  // song_data has integer keys and is stored as a list of Key and Value pairs, while song_buy with
  // its text keys is an ordinary object. Comparing the dumped text pins that shape and the member
  // names.
  EXPECT_EQ(stored["song_data"].dump(),
            R"([{"Key":11,"Value":{"crown":0,"id":11,"isFavourite":false,"score":0,"star":0}}])");
  EXPECT_EQ(&record(), service().GetPlayerData()) << "the same record on later calls";
}

TEST_F(PlayerDataServiceTest, TheGoldenProfileLoadsWithEveryValue) {
  WriteProfileBytes(FileUtilities::EncodeData(Fixture("golden_profile.json")));
  const std::string before = ProfileBytes();
  service().Init();
  const PlayerDataModel& r = record();
  EXPECT_EQ(r.index_update, 4);
  EXPECT_EQ(r.device_id, "anr_0a1b2c3d4e5f60718293a4b5c6d7e8f9");
  EXPECT_EQ(r.device_sync_name, "Living room PC");
  EXPECT_EQ(r.facebook_id, "100004567");
  EXPECT_EQ(r.facebook_name, "Mai Tran");
  EXPECT_EQ(r.facebook_firstName, "Mai");
  EXPECT_EQ(r.facebook_middleName, "Thi");
  EXPECT_EQ(r.facebook_lastName, "Tran");
  EXPECT_EQ(r.facebook_location, "Hanoi");
  EXPECT_EQ(r.birth_day, "03/21/1995");
  EXPECT_EQ(r.email, "mai@example.org");
  EXPECT_EQ(r.last_song_played_id, 12);
  EXPECT_EQ(r.coin, 77);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.life, 23);
  EXPECT_EQ(r.level, 9);
  EXPECT_EQ(r.exp_next_level, 1450);
  EXPECT_EQ(r.ruby, 340);
  // Tick values need a 64-bit integer on the whole way from the file. A double is exact for whole
  // numbers only up to 9007199254740992, so passing through one would change the last digits here.
  EXPECT_EQ(r.last_time_disconnect, 637512345678901234);
  EXPECT_EQ(r.last_login, 637512000000000000);
  EXPECT_EQ(r.rubies_achive, 900);
  // Spending is kept as a negative total: 900 gained and -560 spent add up to the balance of 340.
  EXPECT_EQ(r.rubies_spend, -560);
  ASSERT_TRUE(r.sync_local_data);
  EXPECT_EQ(r.sync_local_data->last_claim_reward_time, 637500000000000000);
  EXPECT_EQ(r.sync_local_data->last_update_turn, 637512300000000000);
  EXPECT_EQ(r.sync_local_data->current_game_time, 637512345000000000);
  EXPECT_TRUE(r.sync_local_data->is_alpha_user);
  ASSERT_EQ(r.song_data.size(), 2u);
  EXPECT_EQ(r.song_data.at(11), PlayerSongModel(11, 0, 3, 1520));
  PlayerSongModel twelve(12, 2, 1, 4410);
  twelve.isFavourite = true;
  EXPECT_EQ(r.song_data.at(12), twelve);
  // The order is part of the data: 12 stays before 11 and the list is not sorted.
  EXPECT_EQ(r.favorite, (std::vector<std::int32_t>{12, 11}));
  EXPECT_EQ(r.song_buy, (std::map<std::string, std::int64_t>{{"12", 637400000000000000}}));
  EXPECT_EQ(r.total_friend, 5);
  EXPECT_EQ(r.one_signal, "token-abc");
  EXPECT_EQ(r.one_signal_user_id, "user-xyz");
  // The two marks are independent: an upload can still be owed while nothing waits to be written.
  EXPECT_TRUE(r.is_need_sync);
  EXPECT_FALSE(r.is_need_save);
  // The device texts are this machine's now; a loaded record is not written back.
  EXPECT_NE(r.device_model, "Old phone");
  EXPECT_EQ(ProfileBytes(), before);
  EXPECT_FALSE(log.Contains("InitNewData"));
  EXPECT_TRUE(service().IsLoginedFacebook());
  EXPECT_TRUE(service().IsAlphaUser());
}

TEST_F(PlayerDataServiceTest, SavingReproducesTheGoldenMembers) {
  const json golden = json::parse(Fixture("golden_profile.json"));
  // A plain JSON profile (written without encryption) loads as well.
  WriteProfileBytes(golden.dump());
  service().Init();
  // Loading alone writes nothing, so a forced save is needed to bring the record back to disk.
  ASSERT_TRUE(service().ForceSave());
  json stored = StoredProfile();
  json expected = golden;
  // The device texts are refreshed at start; everything else is as written by hand.
  expected["device_model"] = record().device_model;
  expected["device_name"] = record().device_name;
  expected["device_os"] = record().device_os;
  // A record from before the clock's mark was kept: none yet, and every other member kept.
  expected["clock_mark"] = 0;
  // Comparing json values ignores the order of members, so this covers names and values; the text
  // form is checked separately below.
  EXPECT_EQ(stored, expected) << stored.dump();
  const std::string text = FileUtilities::DecodeData(ProfileBytes());
  // Parsing and dumping again gives nlohmann's own form, without spaces and with sorted members.
  // The stored text must already be in that form.
  EXPECT_EQ(text, json::parse(text).dump()) << "compact text";
}

TEST_F(PlayerDataServiceTest, TheEarlierVersionsSaveIsMigrated) {
  // No ProfileService file exists here, so Init turns to the earlier save, a pass-phrase file
  // named userdata under the old key.
  ASSERT_TRUE(FileUtilities::SaveFileWithPassword(Fixture("legacy_userdata.json"), "userdata",
                                                  GameConsts::GetOldEncryptionKey()));
  service().Init();
  const PlayerDataModel& r = record();
  EXPECT_TRUE(log.Contains(host::LogLevel::Warning, "co du lieu choi phien ban cu"));
  EXPECT_EQ(r.ruby, 120);
  EXPECT_EQ(r.life, 15) << "lives are not taken over";
  EXPECT_EQ(r.song_data.at(12), PlayerSongModel(12, 0, 2, 880));
  EXPECT_FALSE(r.song_data.count(99)) << "not in the catalogue";
  EXPECT_TRUE(r.song_data.count(11));
  EXPECT_EQ(StoredProfile()["ruby"], 120) << "written at once";
}

TEST_F(PlayerDataServiceTest, AnUnreadableLegacySaveStartsAPlainNewPlayer) {
  ASSERT_TRUE(FileUtilities::SaveFileWithPassword(Fixture("legacy_userdata.json"), "userdata",
                                                  "some other pass phrase"));
  service().Init();
  EXPECT_EQ(record().ruby, 0);
  // The same line as on a first start: a legacy save that the old key does not open counts as none
  // at all.
  EXPECT_TRUE(log.Contains(host::LogLevel::Warning, "khong co du lieu cu truoc do"));
}

TEST_F(PlayerDataServiceTest, ARejectedProfileIsKeptAsideAndANewPlayerStarts) {
  const std::string golden = Fixture("golden_profile.json");
  const std::string encoded = FileUtilities::EncodeData(golden);
  // The rows fail at different stages. Some are not JSON once decoded; others parse but lack the
  // record's shape, such as ruby given as text, an array or null. A file that exists but is empty
  // is also rejected, not taken for a first start.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"truncated", encoded.substr(0, encoded.size() / 2)},
      {"cut plain JSON", golden.substr(0, golden.size() - 3)},
      {"not JSON", "hello, world"},
      {"wrong shape", FileUtilities::EncodeData(R"({"ruby":"lots"})")},
      {"an array", FileUtilities::EncodeData("[1,2,3]")},
      {"null", FileUtilities::EncodeData("null")},
      {"another key", Encryption::Encrypt(golden, "other_ke")},
      {"empty file", ""},
  };
  // Each rejected profile gets the next free copy name; the earlier copies all stay.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& [name, bytes] = cases[i];
    RestartGame();
    // Cleared so that the error lines checked below come from this round and not from an earlier
    // one.
    log.Clear();
    // Replaces the new player's profile that the round before left under this name. The service
    // must already be restarted, or it would still hold that round's record.
    WriteProfileBytes(bytes);
    service().Init();
    EXPECT_EQ(record().ruby, 0) << name;
    EXPECT_EQ(record().life, 15) << name;
    EXPECT_TRUE(log.Contains(host::LogLevel::Error, "Profile rejected")) << name;
    // The round number is also the number of the expected copy, because the restarts leave the
    // earlier copies in the folder: round 0 uses ProfileService.bad, round 2 ProfileService.bad.2.
    const fs::path copy = dataDir / PlayerDataService::RejectedProfileName(static_cast<int>(i));
    EXPECT_TRUE(log.Contains(copy.string())) << name;
    // The copy holds the bytes exactly as they were on disk, so it does not depend on the decoding
    // that has just failed.
    EXPECT_EQ(host::ReadWholeFile(copy), bytes) << name;
    EXPECT_EQ(StoredProfile()["life"], 15) << name << ": the new player is written";
  }
  EXPECT_EQ(PlayerDataService::RejectedProfileName(0), "ProfileService.bad");
  EXPECT_EQ(PlayerDataService::RejectedProfileName(2), "ProfileService.bad.2");
  // Checked again after the last round: a later rejection could write over an earlier copy and
  // still pass the checks of its own round.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(
        host::ReadWholeFile(dataDir / PlayerDataService::RejectedProfileName(static_cast<int>(i))),
        cases[i].second)
        << cases[i].first << ": an earlier copy was overwritten";
  }
}

TEST_F(PlayerDataServiceTest, WhenNoCopyCanBeKeptTheRejectedProfileIsNotReplaced) {
  // Every copy name taken (as a full disk or an unwritable folder would refuse the copy).
  for (int i = 0; i < PlayerDataService::kMaxRejectedCopies; ++i) {
    ASSERT_TRUE(FileUtilities::SaveFile("old copy", PlayerDataService::RejectedProfileName(i)));
  }
  const std::string rejected = "not a profile";
  WriteProfileBytes(rejected);
  // Init still provides a playable record, but only in memory; the file stays as it is until a
  // copy of it can be kept.
  service().Init();
  EXPECT_EQ(record().life, 15) << "a new player to play with";
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "could not be kept, so it is not replaced"));
  EXPECT_EQ(ProfileBytes(), rejected) << "the new player was written over the only copy";
  service().AddRuby(7);  // a save: refused, the change still owed
  EXPECT_EQ(ProfileBytes(), rejected);
  EXPECT_TRUE(service().IsCheckNeedSave());
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "The profile is not saved"));
  for (int i = 0; i < PlayerDataService::kMaxRejectedCopies; ++i) {
    EXPECT_EQ(host::ReadWholeFile(dataDir / PlayerDataService::RejectedProfileName(i)), "old copy");
  }

  // Room for a copy again: the next save keeps the old profile first, then writes.
  fs::remove(dataDir / PlayerDataService::RejectedProfileName(5));
  service().Save();
  // Name 5 is the only free one, so the search has to pass the taken names 0 to 4. The profile
  // still holds the rejected bytes because the refused saves left it alone.
  EXPECT_EQ(host::ReadWholeFile(dataDir / PlayerDataService::RejectedProfileName(5)), rejected);
  EXPECT_FALSE(service().IsCheckNeedSave());
  // The 7 diamonds come from the AddRuby whose save was refused; the change stayed in memory and
  // is written now.
  EXPECT_EQ(StoredProfile()["ruby"], 7);
}

TEST_F(PlayerDataServiceTest, AnUnreadableProfileThatCannotBeMovedIsNotReplaced) {
  for (int i = 0; i < PlayerDataService::kMaxRejectedCopies; ++i) {
    ASSERT_TRUE(FileUtilities::SaveFile("old copy", PlayerDataService::RejectedProfileName(i)));
  }
  fs::create_directories(profilePath() / "inside");  // there, but not a readable file
  service().Init();
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "could not be moved aside either"));
  EXPECT_TRUE(fs::is_directory(profilePath() / "inside"));
  service().AddRuby(3);
  // AddRuby tries to save, and that save must leave the folder and its content in place, with the
  // change still marked as owed.
  EXPECT_TRUE(fs::is_directory(profilePath() / "inside"));
  EXPECT_TRUE(service().IsCheckNeedSave());
}

TEST_F(PlayerDataServiceTest, AProfileThatCannotBeReadIsMovedAsideNotOverwritten) {
  fs::create_directories(profilePath());  // there, but not a readable file
  fs::create_directories(profilePath() / "inside");
  service().Init();
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "cannot be read"));
  // The folder is moved as a whole with its child still inside. That frees the name, so the new
  // player can be written as a regular file.
  EXPECT_TRUE(fs::is_directory(dataDir / "ProfileService.bad" / "inside"));
  EXPECT_TRUE(fs::is_regular_file(profilePath()));

  // A second one goes beside the first.
  RestartGame();
  // The first part left a regular profile under this name, and it has to go before a folder can be
  // made there.
  fs::remove(profilePath());
  fs::create_directories(profilePath() / "again");
  service().Init();
  EXPECT_TRUE(fs::is_directory(dataDir / "ProfileService.bad" / "inside"));
  EXPECT_TRUE(fs::is_directory(dataDir / "ProfileService.bad.1" / "again"));
  EXPECT_TRUE(fs::is_regular_file(profilePath()));
}

TEST_F(PlayerDataServiceTest, AFailedWriteKeepsTheSaveMark) {
  service().Init();
  fs::remove(profilePath());
  fs::create_directories(profilePath() / "blocker");  // rename onto a full folder fails
  // AddRuby saves by itself and this save fails. If the mark were cleared anyway, the 5 diamonds
  // would exist only in memory with nothing to show that a write is due.
  service().AddRuby(5);
  EXPECT_TRUE(service().IsCheckNeedSave()) << "the change is still owed to the file";
  EXPECT_TRUE(log.Contains(host::LogLevel::Error, "SaveFile failed"));
  fs::remove_all(profilePath());
  // With the obstacle gone an ordinary Save is enough, because the mark still asks for one. It is
  // cleared once the write has succeeded.
  service().Save();
  EXPECT_FALSE(service().IsCheckNeedSave());
  EXPECT_EQ(StoredProfile()["ruby"], 5);
}

TEST_F(PlayerDataServiceTest, BuyingASongPaysOnceAndRecordsTheTime) {
  service().Init();
  // A fixed clock, so that the stored purchase time can be compared exactly.
  service().SetClock([] { return std::int64_t{637'700'000'000'000'000}; });
  auto song = ConfigManager::Instance().configSongData->GetSongDataItemById(12);
  ASSERT_TRUE(song);
  // A new player has 0 diamonds and the song costs 30, so both the question and the purchase
  // itself refuse.
  EXPECT_FALSE(service().CanBuySong(*song));
  EXPECT_FALSE(service().BuySong(*song));
  // Exactly the price: a balance of 30 must be enough for a 30-diamond song and leaves 0.
  service().AddRuby(30);
  // Drops the message of AddRuby, so the check after the purchase sees only the purchase's own.
  Delivered();
  EXPECT_TRUE(service().BuySong(*song));
  EXPECT_EQ(service().GetRuby(), 0);
  EXPECT_EQ(record().rubies_spend, -30);
  EXPECT_TRUE(service().IsSongPurchased(*song));
  EXPECT_TRUE(service().IsSongPurchased("12"));
  EXPECT_EQ(record().song_buy.at("12"), 637'700'000'000'000'000);
  EXPECT_EQ(Delivered(), std::vector<MessageBusType>{MessageBusType::DiamondChanged});
  EXPECT_EQ(StoredProfile()["song_buy"].dump(), R"({"12":637700000000000000})");

  // With 100 diamonds the price is no obstacle, so the refusal can only come from the song being
  // owned. The balance must stay untouched.
  service().AddRuby(100);
  EXPECT_FALSE(service().BuySong(*song)) << "already bought";
  EXPECT_EQ(service().GetRuby(), 100);
}

TEST_F(PlayerDataServiceTest, DiamondsKeepTheirTotalsAndAreWrittenEveryTime) {
  service().Init();
  Delivered();
  // AddRuby has no floor at zero: -30 from 0 is stored as -30, and +50 then gives 20. The totals
  // are not netted against each other; spending stays at -30 and gains at 50.
  service().AddRuby(-30);
  EXPECT_EQ(StoredProfile()["ruby"], -30);
  service().AddRuby(50);
  EXPECT_EQ(StoredProfile()["ruby"], 20);
  EXPECT_EQ(record().rubies_spend, -30);
  EXPECT_EQ(record().rubies_achive, 50);
  EXPECT_EQ(StoredProfile()["rubies_spend"], -30);
  EXPECT_EQ(StoredProfile()["rubies_achive"], 50);
  // Two changes in one frame give two messages; they are not merged into one.
  EXPECT_EQ(Delivered(), (std::vector<MessageBusType>{MessageBusType::DiamondChanged,
                                                      MessageBusType::DiamondChanged}));
}

TEST_F(PlayerDataServiceTest, LivesFollowTheirFloorsAndCaps) {
  struct Case {
    const char* name;
    int start;
    std::function<void(PlayerDataService&)> op;
    int expected;
  };
  // AddLife stops at 0 but has no upper limit (29 + 10 = 39). AddLifeWithMaxLimit stops at 30 as
  // well (25 + 10 gives 30). AddLifeToMax only raises to 15, so 4 becomes 15 while 20 stays.
  const std::vector<Case> cases = {
      {"AddLife below zero", 3, [](auto& s) { s.AddLife(-5); }, 0},
      {"AddLife has no cap", 29, [](auto& s) { s.AddLife(10); }, 39},
      {"capped", 25, [](auto& s) { s.AddLifeWithMaxLimit(10); }, 30},
      {"capped, below zero", 2, [](auto& s) { s.AddLifeWithMaxLimit(-9); }, 0},
      {"to max from above the floor", 20, [](auto& s) { s.AddLifeToMax(); }, 20},
      {"to max from below", 4, [](auto& s) { s.AddLifeToMax(); }, 15},
  };
  service().Init();
  for (const Case& c : cases) {
    // A plain field write sends no message and saves nothing, so what is seen afterwards comes
    // from the operation alone.
    record().life = c.start;
    Delivered();
    const std::string fileBefore = ProfileBytes();
    c.op(service());
    EXPECT_EQ(service().GetLife(), c.expected) << c.name;
    // One message comes for each operation, even when the count does not change, as with 20
    // staying 20.
    EXPECT_EQ(Delivered(), std::vector<MessageBusType>{MessageBusType::LifeChanged}) << c.name;
    EXPECT_EQ(ProfileBytes(), fileBefore) << c.name << ": lives are not saved by these";
  }
}

TEST_F(PlayerDataServiceTest, CoinsSaveOnlyWhenTheyChange) {
  service().Init();
  Delivered();
  const std::string before = ProfileBytes();
  bool called = false;
  // Adding zero still announces the coins, but it writes nothing and does not run the callback.
  // The flag is read at the very end, so a late call would show too.
  service().AddCoin(0, [&] { called = true; });
  EXPECT_EQ(Delivered(), std::vector<MessageBusType>{MessageBusType::CoinChanged});
  EXPECT_EQ(ProfileBytes(), before);
  service().AddCoin(7);
  EXPECT_EQ(StoredProfile()["coin"], 7);
  EXPECT_FALSE(called);
}

TEST_F(PlayerDataServiceTest, TheUploadMarkSurvivesARestart) {
  service().Init();
  // This setter also marks the record for upload, which the next line relies on.
  record().FacebookName("changed");
  ASSERT_TRUE(record().is_need_sync);
  service().ForceSave();
  // A save settles is_need_save but not is_need_sync: the upload is still owed, so its mark is
  // stored and comes back after the restart. ForceSaveButNotNeedSync is the save that clears it.
  EXPECT_EQ(StoredProfile()["is_need_sync"], true);
  EXPECT_EQ(StoredProfile()["is_need_save"], false);
  RestartGame();
  service().Init();
  EXPECT_TRUE(service().IsCheckNeedSync());
  EXPECT_FALSE(service().IsCheckNeedSave());
  EXPECT_EQ(record().facebook_name, "changed");
  service().ForceSaveButNotNeedSync();
  EXPECT_EQ(StoredProfile()["is_need_sync"], false);
}

TEST_F(PlayerDataServiceTest, AlphaUserIsReadFromTheFileNotFromMemory) {
  service().Init();
  EXPECT_FALSE(service().IsAlphaUser());
  record().SyncLocalData().is_alpha_user = true;
  EXPECT_FALSE(service().IsAlphaUser()) << "not saved yet";
  service().ForceSave();
  EXPECT_TRUE(service().IsAlphaUser());
  // The record in memory still has the flag set; with the file gone the answer is false all the
  // same.
  fs::remove(profilePath());
  EXPECT_FALSE(service().IsAlphaUser());
}

TEST_F(PlayerDataServiceTest, SetDataReplacesTheRecordAndAnnouncesIt) {
  service().Init();
  Delivered();
  const std::string before = ProfileBytes();
  PlayerDataModel other;
  other.ruby = 999;
  // Left empty so that SetData has to fill it in; it takes this machine's device id.
  other.device_sync_name.clear();
  service().SetData(other);
  EXPECT_EQ(service().GetRuby(), 999);
  EXPECT_EQ(record().device_sync_name, PlayerDataModel::GetDeviceId());
  // The changed diamonds bring no DiamondChanged of their own. Listeners learn of them through
  // UserDataChanged, which comes before LifeChanged.
  EXPECT_EQ(Delivered(), (std::vector<MessageBusType>{MessageBusType::UserDataChanged,
                                                      MessageBusType::LifeChanged}));
  EXPECT_EQ(ProfileBytes(), before) << "SetData does not save";
}

TEST_F(PlayerDataServiceTest, SyncTimesGoThroughTheRecordsBlock) {
  service().Init();
  const std::int64_t t = DateTimeTicks::FromCivil(2022, 6, 1, 12);
  service().SetCurrentGameTimeSyncData(t);
  EXPECT_EQ(record().sync_local_data->current_game_time, t);
  // Noting the current game time does not make the record due for saving, while the claim time
  // further down sets both marks.
  EXPECT_FALSE(record().is_need_save);
  // A time this far ahead is not accepted: the call leaves the earlier value t in place.
  service().SetCurrentGameTimeSyncData(DateTimeTicks::FromCivil(2060, 1, 1));
  EXPECT_EQ(record().sync_local_data->current_game_time, t);
  service().SetLastClaimRewardTimeSyncData(t + 1);
  EXPECT_EQ(record().sync_local_data->last_claim_reward_time, t + 1);
  EXPECT_TRUE(record().is_need_save && record().is_need_sync);
}

TEST_F(PlayerDataServiceTest, OperationsBeforeInitDoNothing) {
  service().AddRuby(10);
  service().AddLife(1);
  service().AddCoin(1);
  // With no record there is nothing to write. A file created here would be found by the next Init
  // in place of a first start.
  service().Save();
  EXPECT_EQ(service().GetRuby(), 0);
  EXPECT_FALSE(service().IsLoginedFacebook());
  EXPECT_FALSE(fs::exists(profilePath()));
}

}  // namespace
