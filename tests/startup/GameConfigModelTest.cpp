// Game configuration record: defaults, tolerant reading, and writing back with the same keys.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "startup/GameConfigModel.hpp"
#include "tests/support/HostTest.hpp"

namespace {

using testing_support::HostTest;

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
  ASSERT_EQ(c.localizeConfig.size(), 5u);
  const char* languages[] = {"English#", "Vietnamese#", "Japanese#", "Spainish#", "Russian#"};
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
  EXPECT_EQ(c->SCORE_BAD, 1);
  EXPECT_TRUE(c->PERPECT_MODE);
  EXPECT_EQ(c->versionGame, "1.1");
  EXPECT_TRUE(c->tipsKey.empty());
  EXPECT_FLOAT_EQ(c->AUDIO_DELAY_PLAY, 1.0f);  // a whole number is a fine float
  EXPECT_FALSE(c->crosspromotion.has_value());
  EXPECT_TRUE(log.Contains(host::LogLevel::Warning, "\"maxContinuePerGame\""));
  EXPECT_FALSE(log.Contains("\"versionGame\""));  // null is just an absent value
}

TEST_F(GameConfigModelTest, TextThatIsNotAnObjectIsRefused) {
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
  EXPECT_TRUE(written["crosspromotion"]["currentcross"].is_null());
  EXPECT_EQ(written["crosspromotion"]["data"][1]["crossname"], "b");
}

TEST_F(GameConfigModelTest, WrittenTextHasEveryKeyAndReadsBackTheSame) {
  GameConfigModel c;
  c.AUDIO_DELAY_MIDI = 0.3f;
  c.priorityMopub = {true, false};
  c.valueContinue = {0.5f, 1.5f};
  c.versionCodeForceUpdate = 12345678901LL;
  c.crosspromotion = NativeAdConfig{};

  const nlohmann::json written = nlohmann::json::parse(c.ToJsonText());
  EXPECT_EQ(written.size(), 108u);
  EXPECT_TRUE(written.contains("TIME_LEVEL_UP_ECFFECT"));
  EXPECT_TRUE(written.contains("PERPECT_LOCATION_Y_SPRITE"));
  EXPECT_TRUE(written["mopub_ids"].is_array());
  EXPECT_TRUE(written["crosspromotion"]["crossdefault"].is_null());

  const auto back = GameConfigModel::FromJsonText(c.ToJsonText());
  ASSERT_TRUE(back);
  EXPECT_EQ(nlohmann::json(*back), written);
  EXPECT_FALSE(log.Contains(host::LogLevel::Warning, "GameConfigModel"));
}

}  // namespace
