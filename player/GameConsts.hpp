// The build's constants: stored file names, settings-store keys, backend names, limits, keys.
#pragma once

#include <cstdint>
#include <string_view>

class GameConsts {
 public:
  // Stored files (in the writable data folder).
  static constexpr std::string_view USER_DATA_PROFILE = "ProfileService";
  static constexpr std::string_view USER_DATA_DAILYQUEST = "QuestService";
  static constexpr std::string_view USER_LOG_ACTION = "ActionService";
  static constexpr std::string_view LOCAL_RANK_CACHE = "LocalRankCache";
  static constexpr std::string_view USER_INVITED_FRIENDS = "1111210123";
  // The earlier version's save, read once to migrate its player.
  static constexpr std::string_view USER_DATA_LEGACY = "userdata";

  // Settings-store keys (some begin with a space, on purpose: they are keys of existing stores).
  static constexpr std::string_view CACHE_LANGUAGE = "cache_language";
  static constexpr std::string_view PREF_CONFIG_GAME_MODEL = "PREF_CONFIG_GAME_MODEL";
  static constexpr std::string_view PREF_CONFIG_SONGDATA_VERSION = "PREF_CONFIG_SONGDATA_VERSION";
  static constexpr std::string_view PREF_CONFIG_LEVEL_VERSION = "Pref_Level_Version";
  static constexpr std::string_view PREF_CONFIG_QUEST_VERSION = "Pref_Quest_Version";
  static constexpr std::string_view KEY_DAILY_REWARD = "DailyReward";
  static constexpr std::string_view LOCAL_GLOBAL_TOP = "LOCAL_GLOBAL_TOP";
  static constexpr std::string_view LOCAL_CHALLENGE_MYSCORE = "CHALLENGE_MYSCORE";
  static constexpr std::string_view LOCAL_CHALLENGE_WORLDSCORE = "CHALLENGE_WORLDSCORE";
  static constexpr std::string_view playerPrefsTutorial = "tutorial2";
  static constexpr std::string_view DEVICE_ID_PREF = " DEVICE_ID_PREF";
  static constexpr std::string_view Onboading = " onboading";
  static constexpr std::string_view ABOnboading = " ABOnboading";
  static constexpr std::string_view ABOnboadingType = "ABOnboadingType";

  // Online-backend names.
  static constexpr std::string_view PARSE_DATA_KEY = "data";
  static constexpr std::string_view PARSE_DATA_TOTAL_STAR = "totalStar";
  static constexpr std::string_view PARSE_DATA_TOTAL_CROWN = "totalCrown";
  static constexpr std::string_view PARSE_DATA_TABLE_USER = "User";
  static constexpr std::string_view PARSE_DATA_COLLUM_USERNAME = "fbUsername";
  static constexpr std::string_view PARSE_DATA_COLLUM_USERID = "facebook_id";
  static constexpr std::string_view PARSE_DATA_COLLUM_SCORE = "score";
  static constexpr std::string_view PARSE_USER_AVATAR_URL_KEY = "fbAvatar";
  static constexpr std::string_view PARSE_CHALLENGE_BEGINNER = "beginner";
  static constexpr std::string_view PARSE_CHALLENGE_SKILLED = "skilled";
  static constexpr std::string_view PARSE_CHALLENGE_MASTER = "master";
  static constexpr std::string_view USER_AVATAR_SIZE = "normal";

  // Numbers and switches.
  static constexpr std::int32_t NUMBER_TILES_TUTORIAL = 5;
  static constexpr std::int32_t MAX_LIFE = 30;
  static constexpr std::int32_t TIME_UPDATE_LEVEL_RANKING = 120;
  static constexpr bool IsActiveLog = false;
  static constexpr std::string_view VERSION = "2.0.0";
  static constexpr std::string_view BUILD_NUMBER = "1704041403";
  // Auto-play switch of the board; a build value, off in every shipped build.
  static inline bool isPlayAuto = false;

  // Whether the encoded-text files are encrypted (a build setting, on by default).
  static bool IsEncypt();
  // Key of the encoded-text form (profile, quests, action log, ranking cache, table caches).
  static std::string_view SecretKey();
  // Pass phrase of the earlier version's save and of the invited-friends list.
  static std::string_view GetOldEncryptionKey();
  // Pass phrase of the cached game settings and the cached versions record.
  static std::string_view ConfigPassPhrase();
  // Pass phrase of the downloaded-asset database.
  static std::string_view AssetDatabasePassPhrase();
};
