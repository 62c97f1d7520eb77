// Analytics event names and parameter keys, and their hand-over to the engine's service.
#include "analytics/AnalyticsHelper.hpp"

#include "host/analytics/AnalyticsService.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/core/World.hpp"

// Builds analytics events in one shared static map and passes them to the engine's service. A Log
// method clears the map, puts in its own keys and calls Send, which drops the event when
// useHostAnalytics is off; events without parameters go through Plain. SendEvent then refuses an
// empty name and picks the service call with or without the map. Nothing empties the map after a
// send, so a method that skipped the clear would send the previous event's entries with its own.
host::AnalyticsParameters AnalyticsHelper::parameters;

namespace {

std::string Text(std::string_view s) {
  return std::string(s);
}

}  // namespace

void AnalyticsHelper::Awake() {
  // The live copy is the one Instance() answers; any other one goes.
  if (HasInstance() && Instance() != this) {
    // Destroys the whole game object, not just this component. The return keeps the extra copy
    // from being marked to outlive its scene.
    gameObject().world().Destroy(&gameObject());
    return;
  }
  gameObject().world().DontDestroyOnLoad(&gameObject());
}

void AnalyticsHelper::SetGAID(std::string androidID, std::string iosID, std::string otherID,
                              bool alsoUseGA) {
  androidGAID = std::move(androidID);
  iosGAID = std::move(iosID);
  otherGAID = std::move(otherID);
  useGoogleAnalytics = alsoUseGA;
}

// Returns the service's own answer for a name that is not empty. It neither looks at
// useHostAnalytics nor clears the map, so a direct caller has to see to both.
bool AnalyticsHelper::SendEvent(std::string_view eventName) {
  if (eventName.empty()) {
    host::Log::Error("Analytics event name is empty (argument error)");
    return false;
  }
  auto& service = host::AnalyticsService::Instance();
  return parameters.empty() ? service.CustomEvent(eventName)
                            : service.CustomEvent(eventName, parameters);
}

// The result of SendEvent is dropped, so the Log methods cannot tell their callers whether an
// event went out.
void AnalyticsHelper::Send(std::string_view eventName) {
  if (useHostAnalytics) SendEvent(eventName);
}

void AnalyticsHelper::Plain(std::string_view eventName) {
  // Needed even though the event has no parameters: with old entries left in the map, SendEvent
  // would choose the call that sends them.
  parameters.clear();
  Send(eventName);
}

void AnalyticsHelper::LogGameOpened() {
  Plain("game started");
}

void AnalyticsHelper::LogOpenScene(std::string_view sceneName) {
  parameters.clear();
  parameters["Scene name"] = Text(sceneName);
  Send("Open Scene");
}

void AnalyticsHelper::LogLevelStarted(std::string_view levelName) {
  parameters.clear();
  // This key is "Song name", while the song start, song end and purchase events use "song_name";
  // the map treats them as different keys.
  parameters["Song name"] = Text(levelName);
  Send("Level Start");
}

// Only stars and crowns are sent; the level name and score are accepted but stay out of the event.
void AnalyticsHelper::LogLevelFinished(std::string_view /*levelName*/, std::int32_t /*score*/,
                                       std::int32_t numStar, std::int32_t crown) {
  parameters.clear();
  parameters["stars"] = std::int64_t{numStar};
  parameters["crowns"] = std::int64_t{crown};
  Send("Level Finished");
}

void AnalyticsHelper::LogSongStart(std::string_view songName) {
  parameters.clear();
  parameters["song_name"] = Text(songName);
  Send("Song start");
}

void AnalyticsHelper::LogSongEnd(std::string_view songName) {
  parameters.clear();
  parameters["song_name"] = Text(songName);
  Send("Song end");
}

// The counts run from bad to pefect and share one type, so swapped arguments still compile. The
// keys go out letter for letter; another spelling would be another parameter.
void AnalyticsHelper::LogPefectGoodBad(std::int32_t bad, std::int32_t good, std::int32_t pefect) {
  parameters.clear();
  parameters["bad"] = std::int64_t{bad};
  parameters["good"] = std::int64_t{good};
  parameters["pefect"] = std::int64_t{pefect};
  Send("Note percent");
}

void AnalyticsHelper::LogNormalSongPurchase(std::string_view songName) {
  parameters.clear();
  parameters["song_name"] = Text(songName);
  Send("Normal song purchase");
}

// Quantity comes before price, and both are 32-bit integers, so the compiler does not notice a
// swap.
void AnalyticsHelper::LogBuyInGameItem(std::string_view itemType, std::int32_t quantity,
                                       std::int32_t price) {
  parameters.clear();
  parameters["Item Type"] = Text(itemType);
  parameters["Quantity"] = std::int64_t{quantity};
  parameters["Price"] = std::int64_t{price};
  Send("Buy Ingame Item");
}

void AnalyticsHelper::LogClickItem(std::string_view itemID) {
  parameters.clear();
  parameters["item"] = Text(itemID);
  Send("item Clicked");
}

// The caller's event name serves twice, as the event and as its only key: "Shop" with "Buy" sends
// the event "Shop" holding Shop = Buy.
void AnalyticsHelper::LogButtonClick(std::string_view eventName, std::string_view btnName) {
  parameters.clear();
  // An empty event name would also be an empty key: the event is refused as a whole.
  if (!eventName.empty()) parameters[Text(eventName)] = Text(btnName);
  Send(eventName);
}

void AnalyticsHelper::LogLevelUp(std::int32_t level) {
  parameters.clear();
  parameters["Level"] = std::int64_t{level};
  Send("Lvlup");
}

void AnalyticsHelper::LogFBLoginAll(std::string_view source) {
  parameters.clear();
  parameters["Login"] = Text(source);
  Send("FB login all");
}

void AnalyticsHelper::LogFBLogin() {
  Plain("FB login");
}

// The flag changes the event's name instead of adding a parameter, so clicks from the two places
// are separate events.
void AnalyticsHelper::LogFBInviteClick(bool setting) {
  Plain(setting ? "FB Invite Friend Click setting" : "FB Invite Friend Click");
}

void AnalyticsHelper::LogFBInviteSuccess(bool setting) {
  Plain(setting ? "Fb Invite Success setting" : "Fb Invite Success");
}

void AnalyticsHelper::LogRewardVideoStart() {
  Plain("Rewarded video start");
}

void AnalyticsHelper::LogRewardVideoFinish() {
  Plain("Rewarded video finish");
}

void AnalyticsHelper::LogTutorialYes() {
  Plain("Play Turtorial_Yes");
}

void AnalyticsHelper::LogTutorialNo() {
  Plain("Play Turtorial_No");
}

void AnalyticsHelper::LogTutorialStep(std::string_view step) {
  parameters.clear();
  parameters["Tutorial"] = Text(step);
  Send("Tutorial");
}

void AnalyticsHelper::LogTutorialInSettingScene() {
  Plain("Tutorial_Setting");
}

void AnalyticsHelper::LogOnBoarding(std::string_view level) {
  parameters.clear();
  parameters["Onboarding"] = Text(level);
  Send("Onboarding");
}

void AnalyticsHelper::LogABOnBoarding(std::string_view level) {
  parameters.clear();
  parameters["AB_Onboarding"] = Text(level);
  Send("AB_Onboarding");
}

void AnalyticsHelper::LogABGameplayTile(std::string_view name) {
  parameters.clear();
  parameters["AB_gameplay_tile"] = Text(name);
  Send("AB_gameplay_tile");
}

void AnalyticsHelper::LogABTest(std::string_view eventType, std::string_view eventValue) {
  parameters.clear();
  // The type becomes the key under a fixed event name. With an empty type the map stays empty, and
  // "AB TEST" still goes out, without parameters.
  if (!eventType.empty()) parameters[Text(eventType)] = Text(eventValue);
  Send("AB TEST");
}

void AnalyticsHelper::LogAdExpired(std::string_view adID) {
  parameters.clear();
  parameters["id"] = Text(adID);
  Send("AD Expired");
}

void AnalyticsHelper::LogEventChallenge(std::int32_t btnMode) {
  // Only 1 means the beginner challenge; any other value, 0 and negatives included, is sent as
  // skilled.
  Plain(btnMode == 1 ? "Challenge beginer" : "Challenge skilled");
}

void AnalyticsHelper::LogBattleModeClick() {
  Plain("Battle Mode click");
}

void AnalyticsHelper::LogBattleModePlay() {
  Plain("Battle Mode play");
}

// Sends two events per call, the finish and then the outcome, so a finished battle should not be
// reported again as a win or loss.
void AnalyticsHelper::LogBattleModeFinish(bool win) {
  Plain("Battle Mode finish");
  Plain(win ? "Battle Mode Win" : "Battle Mode Lose");
}

void AnalyticsHelper::LogQuest(std::string_view questname) {
  parameters.clear();
  // Goes around the switch test in Send. An empty quest name is still refused by SendEvent, with
  // an error in the log.
  SendEvent(questname);
}
