// Every tunable value of the game with its built-in default; read from and written to JSON.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "startup/NativeAdConfig.hpp"

// JSON keys are the field names. Reading keeps the default of every absent, null or mistyped
// key, and of numbers beyond the field's type (warned), and ignores unknown keys; writing gives
// every key, null for the fields whose default is null while they are empty.
struct GameConfigModel {
  std::int32_t configVersion = 0;
  // The flags are the content's own (resolved against the content pack or server), so a game
  // or test that never read a configuration asks no outside host for them.
  std::vector<std::string> localizeConfig = {
      "English#flags/English.png",   "Vietnamese#flags/Vietnamese.png",
      "Japanese#flags/Japanese.png", "Spainish#flags/Spainish.png",
      "Russian#flags/Russian.png",
  };
  bool ENABLE_PROTOBUG_MODE = false;
  std::string APPSFLYER_DEV_KEY = "TilesAnalyticsDevKey01";
  std::string APPSFLYER_APP_ID = "id1000000001";
  std::int32_t lastNoteTutorial = 8;
  std::int32_t step2NoteTutorial = 4;
  bool OPEN_GM = false;
  bool IS_SHOW_ADS = false;
  float TIME_SMOOTH_BEGIN = 0.15f;
  float TIME_SMOOTH_END = 0.15f;
  float AUDIO_DELAY_MIDI = 0.1f;
  float AUDIO_DELAY_PLAY = 0.1f;
  float TIME_DELAY_INTERRUPT = 0.5f;
  float DELAY_TIME_FOR_SYNC = 0.1f;
  float ANDROID_ADD_DISTANCE = 0.0f;
  bool PERPECT_MODE = true;
  bool PERPECT_LINE = true;
  float PERPECT_LOCATION = -600.0f;
  float PERPECT_LOCATION_Y_SPRITE = 120.0f;
  float DISTANCE_PERFECT = 60.0f;
  float DISTANCE_GOOD = 200.0f;
  float DISTANCE_WITH_NOTE = 320.0f;
  std::int32_t SCORE_PERFECT = 3;
  std::int32_t SCORE_GOOD = 2;
  std::int32_t SCORE_BAD = 1;
  float NOTE_CENTER = 240.0f;
  float TIME_MAXIMUM_SKIP_NOTE = 0.01f;
  std::int32_t REWARD_FIRST_START_GAME = 50;
  std::int32_t REWARD_LIFE_FIRST_START_GAME = 15;
  float TIME_LEVEL_UP_ECFFECT = 2.0f;
  std::int32_t sessionTime = 30;
  float noteBadPercent = 0.15f;
  std::int32_t numNotesStartAnalytic = 50;
  std::string FAN_PAGE_URL = "https://tiles.example/fan";
  std::string PARSE_SERVER_URL = "https://backend.tiles.example/parse/";
  std::string PARSE_APPLICATION_ID = "TilesBackendApplicationId000000000000001";
  std::string PARSE_DOT_NET_KEY = "TilesBackendClientKey0000000000000000001";
  // The song catalogue is looked for under this name at start-up and saved under it after a
  // download. With another name here the old cache is not found, and the catalogue is downloaded
  // again.
  std::string FILE_LOCAL_CONFIG_SONGDATA = "SongData";
  // Empty by default, so without a cached catalogue of the current version the song step fails
  // until a configuration supplies this link.
  std::string ConfigSongData_Link;
  // Needed, like the quest link below, whenever the cached table is missing, empty, unusable or of
  // another version. If it is empty then, DownloadGameConfig reports a failure and the start-up
  // stops with the retry button.
  std::string ConfigUserLevel_Link;
  std::string ConfigQuest_Link;
  // This name and the next must differ from each other and from FILE_LOCAL_CONFIG_SONGDATA: each
  // table is saved whole under its own name, so a shared name would overwrite another table's
  // cache.
  std::string FILE_LOCAL_CONFIG_LEVEL = "configlevel";
  std::string FILE_LOCAL_CONFIG_QUEST = "configQuest";
  std::string KEY_AUDIO_LATENCY = "Audio_Latencyv3.90";
  float DEFAULT_AUDIO_LATENCY = 0.0f;
  std::int64_t TIME_DISCONNECT_ALLOW = 1800;
  float REFRESH_SYNC_SAVE_DATA_TIME = 10.0f;
  float REFRESH_SYNC_UPLOAD_DATE_TIME = 60.0f;
  float COFF_UPDATE_TIME_SERVER = 60.0f;
  std::int32_t REWARD_FIRST_TIME_LOGIN = 10;
  std::string ONLINE_URL_SERVER = "http://online.tiles.example:8888/";
  std::int32_t maxLifeLinkedUser = 0;
  std::int32_t maxLifeGuestUser = 0;
  std::int32_t secondsPerLife = 0;
  std::int32_t rubyForOnline = 5;
  float pecentRewardOnline = 1.0f;
  std::string onesignal_app_id;
  std::string google_project_id;
  std::int32_t indexNativeAd = 6;
  // The start-up stops with an update popup when the build number is lower than this. At 121,
  // build 120 is stopped and build 121 goes on; the default 0 stops no build of 0 or above.
  std::int64_t versionCodeForceUpdate = 0;
  // Opened from the update popup, so it matters only when versionCodeForceUpdate stops the build.
  std::string linkUpdateGame = "https://tiles.example/download";
  std::vector<std::string> mopub_ids;
  float adsInterval = 60.0f;
  std::vector<bool> priorityMopub;
  std::vector<std::string> nativead_ios = {"100000000000001_200000000000001",
                                           "100000000000001_200000000000002",
                                           "100000000000001_200000000000003"};
  std::vector<std::string> nativead_android = {"100000000000002_200000000000001",
                                               "100000000000002_200000000000002",
                                               "100000000000002_200000000000003"};
  bool usingMopub = true;
  std::int32_t videoAdsRewardRuby = 0;
  std::int32_t videoAdsRewardLife = 0;
  std::vector<std::string> hostads_ids;
  std::string mopubAndroidFullAdsRewardId = "00000000000000000000000000000a01";
  std::string mopubVideoAdsRewardId = "00000000000000000000000000000a02";
  std::string mopubIOSFullAdsRewardId = "00000000000000000000000000000a03";
  std::string mopubIOSVideoAdsRewardId = "00000000000000000000000000000a04";
  std::vector<std::int32_t> lives_exchange_values;
  std::vector<std::int32_t> lives_exchange_prices;
  // Must hold exactly three entries, passed on in this order to the analytics set-up. The default
  // empty list, like any other length, logs an error and skips that set-up while the start-up
  // continues.
  std::vector<std::string> ga_ids;
  std::vector<bool> showFullscreenAds;
  std::vector<std::string> adsMessages;
  std::vector<std::string> adsImages;
  std::vector<std::string> adsURL;
  std::string eventsURL;
  std::string storeDataURL;
  std::string achievementPropertiesURL;
  std::string achievementURL;
  std::string localizationURL;
  std::optional<NativeAdConfig> crosspromotion;  // absent unless the configuration has one
  std::int32_t maxDiamondPerGame = 0;
  float diamondChance = 0.0f;
  std::int32_t maxContinuePerGame = 2;
  std::int32_t startingPriceToContinue = 0;
  std::int32_t scoreToDropDiamond = 0;
  float speedToDropDiamond = 0.0f;
  float TIME_SYNC_LIMIT = 0.1f;
  bool onlineChallenge = true;
  std::vector<std::int32_t> dailyrewardLives;
  std::vector<std::int32_t> dailyrewardDiamonds;
  std::vector<float> defaultSpeedTable;
  bool enableTips = false;
  std::vector<std::string> tipsKey;
  // Null (no list): continues up to maxContinuePerGame. A list, even an empty one: the
  // continues it offers, one per entry.
  std::optional<std::vector<float>> valueContinue;
  std::int32_t valueExpPerScore = 1;
  std::int32_t touchCount = 4;
  std::int32_t ABTestOnboarding = -1;
  float overlapValue = 0.2f;
  std::int32_t abTestGameplay = -1;
  std::string versionGame = "1.1";

  // Reads a configuration text. nullopt with a reason when the text is not a JSON object.
  static std::optional<GameConfigModel> FromJsonText(std::string_view text,
                                                     std::string* error = nullptr);
  // The record as JSON text, every key present.
  std::string ToJsonText(int indent = -1) const;

  // Values from downloaded data held to what the game can use: the points per rating within
  // kMaxPointsPerPress (one press must never overflow a score), and each local cache file name
  // a plain name (letters, digits, '_', not starting with a digit, at most 64 characters) that
  // is none of `ownNames` (the game's own files and folders, compared without case) nor another
  // of the three. A value refused goes back to its default. One warning per value changed.
  std::vector<std::string> KeepWithinBounds(const std::vector<std::string_view>& ownNames);
  static constexpr std::int32_t kMaxPointsPerPress = 1000;
  // Whether `name` is usable as a cache file name in the data folder (the rule above).
  static bool IsPlainFileName(std::string_view name);
};

// nlohmann/json finds this pair by argument-dependent lookup, so both have to stay in the
// namespace of GameConfigModel.
void to_json(nlohmann::json& j, const GameConfigModel& model);
void from_json(const nlohmann::json& j, GameConfigModel& model);
