// Game configuration record: defaults, tolerant reading, and writing back with the same keys.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "startup/GameConfigModel.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using testing_support::HostTest;

// Reads configuration records from JSON text, writes them back and holds them to bounds, checking
// what was taken and what stayed at its default. FromJsonText gives a record in which a value that
// does not fit its field leaves the default, with a warning that the tests look up in the
// inherited log. A result without a value means that the whole text was refused, and the optional
// error string then holds the reason. ToJsonText and the nlohmann conversion give the written
// form, which lets tests compare fields by key. KeepWithinBounds is a separate step on a record
// already filled in, and it returns its warnings to the caller.
class GameConfigModelTest : public HostTest {};

TEST_F(GameConfigModelTest, DefaultsOfTheFieldsTheGameReads) {
  const GameConfigModel c;
  EXPECT_FLOAT_EQ(c.AUDIO_DELAY_MIDI, 0.1f);
  EXPECT_FLOAT_EQ(c.TIME_MAXIMUM_SKIP_NOTE, 0.01f);
  EXPECT_EQ(c.KEY_AUDIO_LATENCY, "Audio_Latencyv3.90");
  EXPECT_FLOAT_EQ(c.DEFAULT_AUDIO_LATENCY, 0.0f);
  EXPECT_EQ(c.maxContinuePerGame, 2);
  EXPECT_FLOAT_EQ(c.PERPECT_LOCATION, -600.0f);
  EXPECT_EQ(c.TIME_DISCONNECT_ALLOW, 1800);
  EXPECT_EQ(c.ABTestOnboarding, -1);
  EXPECT_EQ(c.versionGame, "1.1");
  EXPECT_FALSE(c.crosspromotion.has_value());
  // The loop below indexes five entries, so a wrong size has to end the test here instead of
  // reading past the end.
  ASSERT_EQ(c.localizeConfig.size(), 5u);
  const char* languages[] = {"English#", "Vietnamese#", "Japanese#", "Spainish#", "Russian#"};
  // With start position 0, rfind can match only at the beginning, so this is a prefix test: the
  // result is 0 when the entry starts with the language name and npos otherwise.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(c.localizeConfig[i].rfind(languages[i], 0), 0u);
  EXPECT_EQ(c.APPSFLYER_DEV_KEY.size(), 22u);
  EXPECT_EQ(c.PARSE_APPLICATION_ID.size(), 40u);
  EXPECT_EQ(c.PARSE_DOT_NET_KEY.size(), 40u);
  EXPECT_NE(c.ONLINE_URL_SERVER.find(":8888"), std::string::npos);
  EXPECT_EQ(c.nativead_android.size(), 3u);
  EXPECT_EQ(c.mopubVideoAdsRewardId.size(), 32u);
}

TEST_F(GameConfigModelTest, AbsentKeysKeepDefaultsAndUnknownKeysAreIgnored) {
  std::string error;
  const auto c = GameConfigModel::FromJsonText(
      R"({"AUDIO_DELAY_MIDI": 0.25, "SCORE_PERFECT": 5, "someFutureKey": {"a": [1, 2]},
          "tipsKey": ["126", "127"], "TIME_DISCONNECT_ALLOW": 9000000000,
          "lives_exchange_values": [1, 5, 10], "onlineChallenge": false})",
      &error);
  ASSERT_TRUE(c) << error;
  EXPECT_FLOAT_EQ(c->AUDIO_DELAY_MIDI, 0.25f);
  EXPECT_EQ(c->SCORE_PERFECT, 5);
  EXPECT_EQ(c->maxContinuePerGame, 2);
  EXPECT_EQ(c->tipsKey, (std::vector<std::string>{"126", "127"}));
  // 9000000000 is above the int32 maximum of 2147483647, so this fails if the field or its reader
  // is narrowed to 32 bits.
  EXPECT_EQ(c->TIME_DISCONNECT_ALLOW, 9000000000LL);
  EXPECT_EQ(c->lives_exchange_values, (std::vector<std::int32_t>{1, 5, 10}));
  EXPECT_FALSE(c->onlineChallenge);
  EXPECT_EQ(c->localizeConfig.size(), 5u);
  EXPECT_FALSE(c->crosspromotion.has_value());
}

TEST_F(GameConfigModelTest, ValuesOfTheWrongKindKeepTheDefault) {
  const auto c = GameConfigModel::FromJsonText(
      R"({"maxContinuePerGame": "three", "SCORE_GOOD": 2.5, "SCORE_BAD": 4294967296,
          "PERPECT_MODE": 0, "versionGame": null, "tipsKey": ["1", 2],
          "AUDIO_DELAY_PLAY": 1, "crosspromotion": "yes"})");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->maxContinuePerGame, 2);
  EXPECT_EQ(c->SCORE_GOOD, 2);
  // 4294967296 is 2^32, which would turn into 0 if it were cut to 32 bits; the default 1 shows
  // that the value was refused, not shortened.
  EXPECT_EQ(c->SCORE_BAD, 1);
  // The text gives the number 0, which does not count as false: a bool field takes no numbers.
  EXPECT_TRUE(c->PERPECT_MODE);
  EXPECT_EQ(c->versionGame, "1.1");
  // One element of the wrong kind drops the whole list. Keeping the good part would leave one
  // entry, "1", here.
  EXPECT_TRUE(c->tipsKey.empty());
  EXPECT_FLOAT_EQ(c->AUDIO_DELAY_PLAY, 1.0f);  // a whole number is a fine float
  EXPECT_FALSE(c->crosspromotion.has_value());
  EXPECT_TRUE(log.Contains(host::LogLevel::Warning, "\"maxContinuePerGame\""));
  EXPECT_FALSE(log.Contains("\"versionGame\""));  // null is just an absent value
}

TEST_F(GameConfigModelTest, TextThatIsNotAnObjectIsRefused) {
  // The array and 42 are valid JSON, so a successful parse is not enough: the top level must be an
  // object. The other three texts fail in the parser, and both kinds of failure have to fill in
  // the error.
  for (const char* text : {"", "{", "[1,2]", "42", "{\"a\":}"}) {
    std::string error;
    EXPECT_FALSE(GameConfigModel::FromJsonText(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST_F(GameConfigModelTest, CrossPromotionIsReadAndWrittenBack) {
  const auto c = GameConfigModel::FromJsonText(R"({"crosspromotion": {
      "crossdefault": {"crossname": "home", "title": "Our other game", "enableinandroid": true},
      "currentcross": null,
      "data": [{"crossname": "a", "googleplayURL": "https://x.example/a", "enableinios": true},
               {"crossname": "b"}]}})");
  ASSERT_TRUE(c);
  ASSERT_TRUE(c->crosspromotion.has_value());
  const NativeAdConfig& ads = *c->crosspromotion;
  ASSERT_TRUE(ads.crossdefault.has_value());
  EXPECT_EQ(ads.crossdefault->crossname, "home");
  EXPECT_TRUE(ads.crossdefault->enableinandroid);
  EXPECT_FALSE(ads.currentcross.has_value());
  ASSERT_EQ(ads.data.size(), 2u);
  EXPECT_EQ(ads.data[0].googleplayURL, "https://x.example/a");
  EXPECT_TRUE(ads.data[0].enableinios);

  const nlohmann::json written = nlohmann::json::parse(c->ToJsonText());
  EXPECT_EQ(written["crosspromotion"]["crossdefault"]["title"], "Our other game");
  // An absent part is written as an explicit null and its key stays in the object, so the output
  // has the same keys whether or not the part is set.
  EXPECT_TRUE(written["crosspromotion"]["currentcross"].is_null());
  EXPECT_EQ(written["crosspromotion"]["data"][1]["crossname"], "b");
}

TEST_F(GameConfigModelTest, WrittenTextHasEveryKeyAndReadsBackTheSame) {
  GameConfigModel c;
  c.AUDIO_DELAY_MIDI = 0.3f;
  c.priorityMopub = {true, false};
  c.valueContinue = {0.5f, 1.5f};
  c.versionCodeForceUpdate = 12345678901LL;
  // An empty record is still a present one: it is written as an object whose crossdefault is null,
  // whereas an unset crosspromotion would be null itself.
  c.crosspromotion = NativeAdConfig{};

  const nlohmann::json written = nlohmann::json::parse(c.ToJsonText());
  // This counts the top-level keys, so adding or removing a field of the written record means
  // changing the number here too.
  EXPECT_EQ(written.size(), 108u);
  EXPECT_TRUE(written.contains("TIME_LEVEL_UP_ECFFECT"));
  EXPECT_TRUE(written.contains("PERPECT_LOCATION_Y_SPRITE"));
  // Empty fields whose default is null are written as null, as the record's defaults are.
  EXPECT_TRUE(written["mopub_ids"].is_null());
  EXPECT_TRUE(written["priorityMopub"].is_array());
  EXPECT_TRUE(written["crosspromotion"]["crossdefault"].is_null());

  const auto back = GameConfigModel::FromJsonText(c.ToJsonText());
  ASSERT_TRUE(back);
  // Comparing the JSON forms covers every written field at once. A field that is written but not
  // read back shows up only if its value here differs from the default, which is why some fields
  // are set above.
  EXPECT_EQ(nlohmann::json(*back), written);
  EXPECT_FALSE(log.Contains(host::LogLevel::Warning, "GameConfigModel"));
}

// Numbers that do not fit their field keep the default with a warning; whole numbers written
// with a fraction or an exponent fill integer fields.
struct NumberCase {
  const char* name;
  const char* json;
  // When false, the value must be taken: the field has to differ from its default and the log may
  // hold no warning that mentions GameConfigModel.
  bool keepsDefault;
  const char* warning;  // part of the warning, when the default is kept
};

TEST_F(GameConfigModelTest, NumbersOutsideTheirTypeKeepTheDefaultAndWholeNumbersFitIntegers) {
  // Several values sit right at a limit. The largest float is about 3.4e38, so -1e39 is just too
  // far; -2147483649 is one below the int32 minimum. 18446744073709551615 is 2^64 - 1, which would
  // pass as -1 if it were read as signed. 9.223372036854775808e18 is 2^63, one above the int64
  // maximum; that maximum rounds up to 2^63 as a double, so a plain "greater than" comparison in
  // double would let it through.
  const NumberCase cases[] = {
      {"float far above float", R"({"AUDIO_DELAY_MIDI": 1e300})", true, "outside the range"},
      {"float far below float", R"({"AUDIO_DELAY_MIDI": -1e39})", true, "outside the range"},
      {"float from an integer", R"({"AUDIO_DELAY_MIDI": 2})", false, nullptr},
      {"int32 above its range", R"({"SCORE_PERFECT": 3000000000})", true, "outside the range"},
      {"int32 below its range", R"({"SCORE_PERFECT": -2147483649})", true, "outside the range"},
      {"int32 from a huge unsigned", R"({"SCORE_PERFECT": 18446744073709551615})", true,
       "outside the range"},
      {"int32 written 5.0", R"({"SCORE_PERFECT": 5.0})", false, nullptr},
      {"int32 written 1.8e3", R"({"SCORE_PERFECT": 1.8e3})", false, nullptr},
      {"int32 written -4.0", R"({"SCORE_PERFECT": -4.0})", false, nullptr},
      {"int32 with a fraction", R"({"SCORE_PERFECT": 2.5})", true, "wrong kind"},
      {"int32 whole but too big", R"({"SCORE_PERFECT": 3e9})", true, "outside the range"},
      {"int64 written 1.2e10", R"({"TIME_DISCONNECT_ALLOW": 1.2e10})", false, nullptr},
      {"int64 at 2^63", R"({"TIME_DISCONNECT_ALLOW": 9.223372036854775808e18})", true,
       "outside the range"},
      {"list element out of range", R"({"lives_exchange_values": [1, 1e10]})", true,
       "outside the range"},
      {"list of whole numbers", R"({"lives_exchange_values": [1, 2.0, 3e1]})", false, nullptr},
  };
  for (const NumberCase& c : cases) {
    // Without this, a warning left by an earlier case could satisfy a later refusal or fail a
    // later accepted value.
    log.Clear();
    std::string error;
    const auto read = GameConfigModel::FromJsonText(c.json, &error);
    ASSERT_TRUE(read) << c.name << ": " << error;
    const nlohmann::json given = nlohmann::json::parse(c.json);
    // The field under test is taken from the text itself, so each case must hold exactly one key.
    const std::string key = given.begin().key();
    // Going through JSON lets one loop look up float, integer and list fields by name.
    const nlohmann::json got = nlohmann::json(*read)[key];
    const nlohmann::json defaults = nlohmann::json(GameConfigModel{})[key];
    if (c.keepsDefault) {
      EXPECT_EQ(got, defaults) << c.name;
      EXPECT_TRUE(log.Contains(host::LogLevel::Warning, "\"" + key + "\" ")) << c.name;
      EXPECT_TRUE(log.Contains(host::LogLevel::Warning, c.warning)) << c.name;
    } else {
      // An accepted case therefore needs a value other than the field's default, or it fails
      // although it was read correctly.
      EXPECT_NE(got, defaults) << c.name;
      EXPECT_FALSE(log.Contains(host::LogLevel::Warning, "GameConfigModel")) << c.name;
    }
  }
  // The table shows only that accepted values changed the field. Here the results are exact: 1.8e3
  // becomes 1800 and 3e1 becomes 30.
  const auto whole = GameConfigModel::FromJsonText(
      R"({"SCORE_GOOD": 3.0, "sessionTime": 1.8e3, "lives_exchange_values": [1, 2.0, 3e1]})");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->SCORE_GOOD, 3);
  EXPECT_EQ(whole->sessionTime, 1800);
  EXPECT_EQ(whole->lives_exchange_values, (std::vector<std::int32_t>{1, 2, 30}));
  const auto finite = GameConfigModel::FromJsonText(R"({"AUDIO_DELAY_MIDI": 1e300})");
  ASSERT_TRUE(finite);
  // 1e300 is a valid double but too large for a float; the field must hold its default, not
  // infinity.
  EXPECT_FLOAT_EQ(finite->AUDIO_DELAY_MIDI, 0.1f);
  // Beyond double the JSON reader itself refuses the text, with a reason.
  std::string error;
  EXPECT_FALSE(GameConfigModel::FromJsonText(R"({"AUDIO_DELAY_MIDI": 1e400})", &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(GameConfigModelTest, AnEmptyContinueListIsNotAMissingOne) {
  struct Case {
    const char* json;
    // nullopt stands for a key that is missing or null, and an empty vector for a list that was
    // given with no entries. Writing and reading back must not merge the two.
    std::optional<std::vector<float>> expected;
  };
  const Case cases[] = {
      {R"({})", std::nullopt},
      {R"({"valueContinue": null})", std::nullopt},
      {R"({"valueContinue": []})", std::vector<float>{}},
      {R"({"valueContinue": [0.5, 1]})", std::vector<float>{0.5f, 1.0f}},
  };
  for (const Case& c : cases) {
    const auto read = GameConfigModel::FromJsonText(c.json);
    ASSERT_TRUE(read) << c.json;
    EXPECT_EQ(read->valueContinue, c.expected) << c.json;
    // And the written record says the same.
    const auto back = GameConfigModel::FromJsonText(read->ToJsonText());
    ASSERT_TRUE(back) << c.json;
    EXPECT_EQ(back->valueContinue, c.expected) << c.json;
  }
  EXPECT_TRUE(nlohmann::json(GameConfigModel{})["valueContinue"].is_null());
}

TEST_F(GameConfigModelTest, FieldsWhoseDefaultIsNullAreWrittenAsNull) {
  // The const matters: on a non-const object, operator[] would insert a misspelt key as null and
  // the check below would pass. The const form requires the key to exist, so list only keys that
  // the record writes.
  const nlohmann::json written = nlohmann::json(GameConfigModel{});
  for (const char* key : {"onesignal_app_id",
                          "google_project_id",
                          "mopub_ids",
                          "priorityMopub",
                          "hostads_ids",
                          "lives_exchange_values",
                          "lives_exchange_prices",
                          "ga_ids",
                          "showFullscreenAds",
                          "adsMessages",
                          "adsImages",
                          "adsURL",
                          "eventsURL",
                          "storeDataURL",
                          "achievementPropertiesURL",
                          "achievementURL",
                          "localizationURL",
                          "crosspromotion",
                          "dailyrewardLives",
                          "dailyrewardDiamonds",
                          "defaultSpeedTable",
                          "tipsKey",
                          "valueContinue"}) {
    EXPECT_TRUE(written[key].is_null()) << key;
  }
  // Fields with a value keep it, empty or not.
  EXPECT_EQ(written["ConfigSongData_Link"], "");
  EXPECT_EQ(written["versionGame"], "1.1");
  EXPECT_TRUE(written["nativead_ios"].is_array());
}

}  // namespace

namespace {

// Names and numbers from a downloaded configuration: each refused value goes back to its
// default with a warning that names it; the game's own names are refused whatever their case.
TEST_F(GameConfigModelTest, DownloadedNamesAndPointsAreHeldToBounds) {
  const std::vector<std::string_view> own = {"ProfileService", "config", "54320958"};
  // Each case changes a default record with set, runs the bounds step, then inspects the record
  // with check; warnings is the exact number of messages expected.
  struct Case {
    const char* name;
    std::function<void(GameConfigModel&)> set;
    std::function<void(const GameConfigModel&)> check;
    std::size_t warnings;
  };
  // The check functions capture this record by reference, so it has to be declared before the
  // cases and outlive them.
  const GameConfigModel defaults;
  const std::vector<Case> cases = {
      {"the defaults", [](GameConfigModel&) {}, [](const GameConfigModel&) {}, 0},
      {"other plain names", [](GameConfigModel& c) { c.FILE_LOCAL_CONFIG_QUEST = "quests_2"; },
       [](const GameConfigModel& c) { EXPECT_EQ(c.FILE_LOCAL_CONFIG_QUEST, "quests_2"); }, 0},
      {"the profile, in another case",
       [](GameConfigModel& c) { c.FILE_LOCAL_CONFIG_QUEST = "profileservice"; },
       [&](const GameConfigModel& c) {
         EXPECT_EQ(c.FILE_LOCAL_CONFIG_QUEST, defaults.FILE_LOCAL_CONFIG_QUEST);
       },
       1},
      {"a path out of the folder",
       [](GameConfigModel& c) { c.FILE_LOCAL_CONFIG_SONGDATA = "../x"; },
       [&](const GameConfigModel& c) {
         EXPECT_EQ(c.FILE_LOCAL_CONFIG_SONGDATA, defaults.FILE_LOCAL_CONFIG_SONGDATA);
       },
       1},
      {"a subfolder, an empty name, a leading digit",
       [](GameConfigModel& c) {
         // Three fields are refused for three different reasons, and each brings its own warning,
         // hence the 3.
         c.FILE_LOCAL_CONFIG_SONGDATA = "config/x";
         c.FILE_LOCAL_CONFIG_LEVEL = "";
         c.FILE_LOCAL_CONFIG_QUEST = "1quests";
       },
       [&](const GameConfigModel& c) {
         EXPECT_EQ(c.FILE_LOCAL_CONFIG_SONGDATA, defaults.FILE_LOCAL_CONFIG_SONGDATA);
         EXPECT_EQ(c.FILE_LOCAL_CONFIG_LEVEL, defaults.FILE_LOCAL_CONFIG_LEVEL);
         EXPECT_EQ(c.FILE_LOCAL_CONFIG_QUEST, defaults.FILE_LOCAL_CONFIG_QUEST);
       },
       3},
      {"two tables in one file",
       [](GameConfigModel& c) { c.FILE_LOCAL_CONFIG_LEVEL = "configQuest"; },
       [&](const GameConfigModel& c) {
         // LEVEL asked for a name that QUEST already uses. One warning is enough, because only
         // LEVEL has to go back.
         EXPECT_EQ(c.FILE_LOCAL_CONFIG_LEVEL, defaults.FILE_LOCAL_CONFIG_LEVEL);
         EXPECT_EQ(c.FILE_LOCAL_CONFIG_QUEST, defaults.FILE_LOCAL_CONFIG_QUEST);
       },
       1},
      {"points beyond the range and below it",
       [](GameConfigModel& c) {
         c.SCORE_PERFECT = INT_MAX;
         c.SCORE_GOOD = -1;
         // The upper bound is inclusive: this value stays, so three changed fields give only two
         // warnings.
         c.SCORE_BAD = GameConfigModel::kMaxPointsPerPress;
       },
       [&](const GameConfigModel& c) {
         EXPECT_EQ(c.SCORE_PERFECT, defaults.SCORE_PERFECT);
         EXPECT_EQ(c.SCORE_GOOD, defaults.SCORE_GOOD);
         EXPECT_EQ(c.SCORE_BAD, GameConfigModel::kMaxPointsPerPress);
       },
       2},
  };
  for (const Case& c : cases) {
    // The checks run inside lambdas shared by the loop, so a failure there would not otherwise say
    // which case it belongs to.
    SCOPED_TRACE(c.name);
    GameConfigModel model;
    c.set(model);
    // The record is corrected in place, so check must run after this call.
    const std::vector<std::string> warnings = model.KeepWithinBounds(own);
    EXPECT_EQ(warnings.size(), c.warnings);
    c.check(model);
  }
}

}  // namespace
