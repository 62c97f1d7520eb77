// Game configuration record to and from JSON, one field list for both directions.
#include "startup/GameConfigModel.hpp"

#include <cctype>
#include <nlohmann/json.hpp>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "host/core/TextCompare.hpp"
#include "startup/JsonField.hpp"

namespace {

// Every field with its JSON key, in declaration order.
template <class Model, class Visit>
void VisitFields(Model& m, Visit&& visit) {
  // Model is deduced as const when to_json calls this and as mutable when from_json does, so one
  // list serves both. A field left out here is neither written nor read. Keys are matched as text,
  // so a key must keep its exact spelling for stored configurations to be understood.
  visit("configVersion", m.configVersion);
  visit("localizeConfig", m.localizeConfig);
  visit("ENABLE_PROTOBUG_MODE", m.ENABLE_PROTOBUG_MODE);
  visit("APPSFLYER_DEV_KEY", m.APPSFLYER_DEV_KEY);
  visit("APPSFLYER_APP_ID", m.APPSFLYER_APP_ID);
  visit("lastNoteTutorial", m.lastNoteTutorial);
  visit("step2NoteTutorial", m.step2NoteTutorial);
  visit("OPEN_GM", m.OPEN_GM);
  visit("IS_SHOW_ADS", m.IS_SHOW_ADS);
  visit("TIME_SMOOTH_BEGIN", m.TIME_SMOOTH_BEGIN);
  visit("TIME_SMOOTH_END", m.TIME_SMOOTH_END);
  visit("AUDIO_DELAY_MIDI", m.AUDIO_DELAY_MIDI);
  visit("AUDIO_DELAY_PLAY", m.AUDIO_DELAY_PLAY);
  visit("TIME_DELAY_INTERRUPT", m.TIME_DELAY_INTERRUPT);
  visit("DELAY_TIME_FOR_SYNC", m.DELAY_TIME_FOR_SYNC);
  visit("ANDROID_ADD_DISTANCE", m.ANDROID_ADD_DISTANCE);
  visit("PERPECT_MODE", m.PERPECT_MODE);
  visit("PERPECT_LINE", m.PERPECT_LINE);
  visit("PERPECT_LOCATION", m.PERPECT_LOCATION);
  visit("PERPECT_LOCATION_Y_SPRITE", m.PERPECT_LOCATION_Y_SPRITE);
  visit("DISTANCE_PERFECT", m.DISTANCE_PERFECT);
  visit("DISTANCE_GOOD", m.DISTANCE_GOOD);
  visit("DISTANCE_WITH_NOTE", m.DISTANCE_WITH_NOTE);
  // The three scores are read here as given; KeepWithinBounds checks their range afterwards.
  visit("SCORE_PERFECT", m.SCORE_PERFECT);
  visit("SCORE_GOOD", m.SCORE_GOOD);
  visit("SCORE_BAD", m.SCORE_BAD);
  visit("NOTE_CENTER", m.NOTE_CENTER);
  visit("TIME_MAXIMUM_SKIP_NOTE", m.TIME_MAXIMUM_SKIP_NOTE);
  visit("REWARD_FIRST_START_GAME", m.REWARD_FIRST_START_GAME);
  visit("REWARD_LIFE_FIRST_START_GAME", m.REWARD_LIFE_FIRST_START_GAME);
  visit("TIME_LEVEL_UP_ECFFECT", m.TIME_LEVEL_UP_ECFFECT);
  visit("sessionTime", m.sessionTime);
  visit("noteBadPercent", m.noteBadPercent);
  visit("numNotesStartAnalytic", m.numNotesStartAnalytic);
  visit("FAN_PAGE_URL", m.FAN_PAGE_URL);
  visit("PARSE_SERVER_URL", m.PARSE_SERVER_URL);
  visit("PARSE_APPLICATION_ID", m.PARSE_APPLICATION_ID);
  visit("PARSE_DOT_NET_KEY", m.PARSE_DOT_NET_KEY);
  // This name and the LEVEL and QUEST ones below are also taken as given here. KeepWithinBounds
  // tests them singly and then against each other.
  visit("FILE_LOCAL_CONFIG_SONGDATA", m.FILE_LOCAL_CONFIG_SONGDATA);
  visit("ConfigSongData_Link", m.ConfigSongData_Link);
  visit("ConfigUserLevel_Link", m.ConfigUserLevel_Link);
  visit("ConfigQuest_Link", m.ConfigQuest_Link);
  visit("FILE_LOCAL_CONFIG_LEVEL", m.FILE_LOCAL_CONFIG_LEVEL);
  visit("FILE_LOCAL_CONFIG_QUEST", m.FILE_LOCAL_CONFIG_QUEST);
  visit("KEY_AUDIO_LATENCY", m.KEY_AUDIO_LATENCY);
  visit("DEFAULT_AUDIO_LATENCY", m.DEFAULT_AUDIO_LATENCY);
  visit("TIME_DISCONNECT_ALLOW", m.TIME_DISCONNECT_ALLOW);
  visit("REFRESH_SYNC_SAVE_DATA_TIME", m.REFRESH_SYNC_SAVE_DATA_TIME);
  visit("REFRESH_SYNC_UPLOAD_DATE_TIME", m.REFRESH_SYNC_UPLOAD_DATE_TIME);
  visit("COFF_UPDATE_TIME_SERVER", m.COFF_UPDATE_TIME_SERVER);
  visit("REWARD_FIRST_TIME_LOGIN", m.REWARD_FIRST_TIME_LOGIN);
  visit("ONLINE_URL_SERVER", m.ONLINE_URL_SERVER);
  visit("maxLifeLinkedUser", m.maxLifeLinkedUser);
  visit("maxLifeGuestUser", m.maxLifeGuestUser);
  visit("secondsPerLife", m.secondsPerLife);
  visit("rubyForOnline", m.rubyForOnline);
  visit("pecentRewardOnline", m.pecentRewardOnline);
  visit("onesignal_app_id", m.onesignal_app_id);
  visit("google_project_id", m.google_project_id);
  visit("indexNativeAd", m.indexNativeAd);
  visit("versionCodeForceUpdate", m.versionCodeForceUpdate);
  visit("linkUpdateGame", m.linkUpdateGame);
  visit("mopub_ids", m.mopub_ids);
  visit("adsInterval", m.adsInterval);
  visit("priorityMopub", m.priorityMopub);
  visit("nativead_ios", m.nativead_ios);
  visit("nativead_android", m.nativead_android);
  visit("usingMopub", m.usingMopub);
  visit("videoAdsRewardRuby", m.videoAdsRewardRuby);
  visit("videoAdsRewardLife", m.videoAdsRewardLife);
  visit("hostads_ids", m.hostads_ids);
  visit("mopubAndroidFullAdsRewardId", m.mopubAndroidFullAdsRewardId);
  visit("mopubVideoAdsRewardId", m.mopubVideoAdsRewardId);
  visit("mopubIOSFullAdsRewardId", m.mopubIOSFullAdsRewardId);
  visit("mopubIOSVideoAdsRewardId", m.mopubIOSVideoAdsRewardId);
  visit("lives_exchange_values", m.lives_exchange_values);
  visit("lives_exchange_prices", m.lives_exchange_prices);
  visit("ga_ids", m.ga_ids);
  visit("showFullscreenAds", m.showFullscreenAds);
  visit("adsMessages", m.adsMessages);
  visit("adsImages", m.adsImages);
  visit("adsURL", m.adsURL);
  visit("eventsURL", m.eventsURL);
  visit("storeDataURL", m.storeDataURL);
  visit("achievementPropertiesURL", m.achievementPropertiesURL);
  visit("achievementURL", m.achievementURL);
  visit("localizationURL", m.localizationURL);
  visit("crosspromotion", m.crosspromotion);
  visit("maxDiamondPerGame", m.maxDiamondPerGame);
  visit("diamondChance", m.diamondChance);
  visit("maxContinuePerGame", m.maxContinuePerGame);
  visit("startingPriceToContinue", m.startingPriceToContinue);
  visit("scoreToDropDiamond", m.scoreToDropDiamond);
  visit("speedToDropDiamond", m.speedToDropDiamond);
  visit("TIME_SYNC_LIMIT", m.TIME_SYNC_LIMIT);
  visit("onlineChallenge", m.onlineChallenge);
  visit("dailyrewardLives", m.dailyrewardLives);
  visit("dailyrewardDiamonds", m.dailyrewardDiamonds);
  visit("defaultSpeedTable", m.defaultSpeedTable);
  visit("enableTips", m.enableTips);
  visit("tipsKey", m.tipsKey);
  visit("valueContinue", m.valueContinue);
  visit("valueExpPerScore", m.valueExpPerScore);
  visit("touchCount", m.touchCount);
  visit("ABTestOnboarding", m.ABTestOnboarding);
  visit("overlapValue", m.overlapValue);
  visit("abTestGameplay", m.abTestGameplay);
  visit("versionGame", m.versionGame);
}

// Fields whose default is null. Those held as plain strings and lists (their readers treat
// empty and absent alike) are written as null when empty, so the written record says what the
// default says; valueContinue and crosspromotion are optional and keep null and empty apart.
bool DefaultsToNull(std::string_view key) {
  // Each entry must be spelled exactly like its key in VisitFields. Only string and vector fields
  // are looked up here, so listing a number, a bool or an optional would have no effect.
  static constexpr std::string_view kKeys[] = {"onesignal_app_id",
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
                                               "dailyrewardLives",
                                               "dailyrewardDiamonds",
                                               "defaultSpeedTable",
                                               "tipsKey"};
  for (std::string_view k : kKeys) {
    if (k == key) return true;
  }
  return false;
}

}  // namespace

void to_json(nlohmann::json& j, const GameConfigModel& model) {
  // Starting from a fresh object drops whatever j held before, so no stale keys survive in the
  // output.
  j = nlohmann::json::object();
  VisitFields(model, [&](const char* key, const auto& value) {
    using T = std::decay_t<decltype(value)>;
    // This branch has to settle optionals before emptiness is looked at: an optional that holds an
    // empty value is written as that empty value, and only one without a value becomes null. Both
    // arms are wrapped in json because the conditional needs one common type.
    if constexpr (json_field::IsOptional<T>::value) {
      j[key] = value ? nlohmann::json(*value) : nlohmann::json(nullptr);
    } else if constexpr (std::is_same_v<T, std::string> || json_field::IsVector<T>::value) {
      // && binds tighter than ?:, so null needs both an empty value and a listed key. An empty
      // mopub_ids becomes null, while an empty FILE_LOCAL_CONFIG_LEVEL, which is not listed, stays
      // an empty string.
      j[key] =
          value.empty() && DefaultsToNull(key) ? nlohmann::json(nullptr) : nlohmann::json(value);
    } else {
      j[key] = value;
    }
  });
}

void from_json(const nlohmann::json& j, GameConfigModel& model) {
  // Returns without a report and leaves the model untouched. FromJsonText tests for the same case
  // first, so that its caller gets a reason.
  if (!j.is_object()) return;
  VisitFields(model, [&](const char* key, auto& value) {
    // Values go straight into the model passed in, so a field that Read leaves alone keeps what it
    // held before the call, which is the default only if the model was fresh.
    json_field::Read(j, key, value, "GameConfigModel");
  });
}

// Parses without exceptions and fills a default-built model. The error text is written only on
// failure and may be null. Ranges and file names are not checked on this path; KeepWithinBounds is
// a separate call on the result.
std::optional<GameConfigModel> GameConfigModel::FromJsonText(std::string_view text,
                                                             std::string* error) {
  // The nullptr is the unused parser callback. With exceptions off, a syntax error, including an
  // empty text, comes back as a discarded value.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) {
    if (error) *error = "the game configuration is not valid JSON";
    return std::nullopt;
  }
  // Valid JSON such as [] or 3 gets this far. Without this test from_json would ignore it and a
  // model of pure defaults would pass for a successful read.
  if (!j.is_object()) {
    if (error) *error = "the game configuration is not a JSON object";
    return std::nullopt;
  }
  GameConfigModel model;
  from_json(j, model);
  return model;
}

std::string GameConfigModel::ToJsonText(int indent) const {
  // A negative indent gives a single line. Non-ASCII text is written as it is, and the replace
  // handler puts U+FFFD in place of invalid UTF-8, where the default handler would throw.
  return nlohmann::json(*this).dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Accepts 1 to 64 ASCII letters, digits and underscores, not starting with a digit. Dots, slashes,
// colons and spaces all fail, so a name can hold neither a path step nor an extension: "song_data"
// passes, "2songs" and "a.txt" do not.
bool GameConfigModel::IsPlainFileName(std::string_view name) {
  // The empty test must come before front() below, which is undefined on an empty view.
  if (name.empty() || name.size() > 64) return false;
  if (name.front() >= '0' && name.front() <= '9') return false;
  for (const char c : name) {
    // Plain range tests do not depend on the locale, and the bytes of a non-ASCII UTF-8 character
    // match none of them, so such names are refused.
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Corrects the model in place and returns one warning for each value replaced, or an empty list
// when nothing changed. Scores come first, then each file name alone, then the names against each
// other; the last step relies on the replacements made by the one before.
std::vector<std::string> GameConfigModel::KeepWithinBounds(
    const std::vector<std::string_view>& ownNames) {
  std::vector<std::string> warnings;
  const GameConfigModel defaults;
  // The tuples are copies, but they carry pointers to the members, so writing through value
  // changes the model. The braced list needs all its tuples to have one type, so a field added
  // here must have the same type as the scores.
  for (auto [key, value, fallback] :
       {std::tuple{"SCORE_PERFECT", &SCORE_PERFECT, defaults.SCORE_PERFECT},
        std::tuple{"SCORE_GOOD", &SCORE_GOOD, defaults.SCORE_GOOD},
        std::tuple{"SCORE_BAD", &SCORE_BAD, defaults.SCORE_BAD}}) {
    // Both ends are allowed. A value outside is replaced by its default, not clamped: -1 becomes
    // the default score, not 0.
    if (*value >= 0 && *value <= kMaxPointsPerPress) continue;
    // Built before the assignment below, so the message still shows the refused value.
    warnings.push_back(std::string(key) + " " + std::to_string(*value) + " is outside 0.." +
                       std::to_string(kMaxPointsPerPress) + "; using " + std::to_string(fallback));
    *value = fallback;
  }
  // Both passes below share this table. It points at the live members, so the second pass sees
  // what the first one replaced; the fallbacks point into defaults, which must outlive it.
  const std::tuple<const char*, std::string*, const std::string*> names[] = {
      {"FILE_LOCAL_CONFIG_SONGDATA", &FILE_LOCAL_CONFIG_SONGDATA,
       &defaults.FILE_LOCAL_CONFIG_SONGDATA},
      {"FILE_LOCAL_CONFIG_LEVEL", &FILE_LOCAL_CONFIG_LEVEL, &defaults.FILE_LOCAL_CONFIG_LEVEL},
      {"FILE_LOCAL_CONFIG_QUEST", &FILE_LOCAL_CONFIG_QUEST, &defaults.FILE_LOCAL_CONFIG_QUEST}};
  for (const auto& [key, value, fallback] : names) {
    bool own = false;
    // Case is ignored because some file systems treat two spellings that differ only in case as
    // the same file.
    for (std::string_view name : ownNames) own = own || host::EqualIgnoringCase(*value, name);
    // The fallback is put in without passing these tests, so the defaults themselves must be plain
    // names that match none of ownNames.
    if (IsPlainFileName(*value) && !own) continue;
    warnings.push_back(std::string(key) + " \"" + *value + "\" is refused (" +
                       (own ? "the name of one of the game's own files"
                            : "not a plain file name in the data folder") +
                       "); using \"" + *fallback + "\"");
    *value = *fallback;
  }
  // Two tables in one file would write over each other; the defaults never clash.
  bool shared = false;
  // Compares the pairs 0-1, 0-2 and 1-2. This has to follow the loop above, since a default put in
  // there can equal a name configured for another table.
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = i + 1; j < 3; ++j) {
      shared = shared || host::EqualIgnoringCase(*std::get<1>(names[i]), *std::get<1>(names[j]));
    }
  }
  if (shared) {
    // Resets all the names, not just the clashing pair. If the song and level names are both "x"
    // and the quest name is the song default, resetting only the first two would make song and
    // quest clash.
    for (const auto& [key, value, fallback] : names) {
      // A name already at its default needs no warning. This also skips names replaced in the
      // first pass, so no name is reported twice.
      if (*value == *fallback) continue;
      warnings.push_back(std::string(key) + " \"" + *value +
                         "\" is refused (another table's file); using \"" + *fallback + "\"");
      *value = *fallback;
    }
  }
  return warnings;
}
