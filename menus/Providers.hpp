// What the screens and the start-up ask of the parts other folders build, one interface per
// provider. The real ones are made in app/GameWiring; each has a null one (GameProviders) that
// does nothing and says so.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

// The online backend: the game-server client, the rankings, the challenge list, stored objects.
class GameServerProvider {
 public:
  using Done = std::function<void()>;
  using Text = std::function<void(const std::string&)>;
  using Stored = std::function<void(bool stored, const std::string& reason)>;
  virtual ~GameServerProvider() = default;
  // The game-server client's set-up, once the player record is loaded.
  virtual void Initial() = 0;
  // The guest login of start-up (the session is made with the first call that needs one).
  virtual void LoginAsGuest() = 0;
  // Adds or updates the player's entry in a song's ranking.
  virtual void AddOrUpdateMeScore(std::int32_t songId, std::int32_t crown, std::int32_t star,
                                  std::int32_t score) = 0;
  // Whether the friends ranking has its data.
  virtual bool RankingIsInit() = 0;
  // The name of the player the player just beat on a song, if any.
  virtual std::optional<std::string> BeatenPlayerName(std::int32_t songId) = 0;
  // The player's 0-based rank on a song.
  virtual std::int32_t RankMeBySong(std::int32_t songId) = 0;
  // The player's place in the global ranking when known.
  virtual std::optional<std::int32_t> GlobalRankIndexMe() = 0;
  // Asks for the global ranking (from 1, 50 entries); `refreshed` runs on the main thread.
  virtual void RequestGlobalRanking(Done refreshed) = 0;
  // The backend function "SortGlobally"; one of the two callbacks runs on the main thread.
  virtual void SortGlobally(std::int32_t score, std::int32_t totalUser,
                            const std::string& challengeType, Text onSuccess, Text onFailure) = 0;
  // The challenge list's number of players (negative while unknown).
  virtual std::int32_t ChallengeTotalUser() = 0;
  // Posts a challenge run's score to the challenge list.
  virtual void ChallengePostScore(std::int32_t score) = 0;
  // Saves one object of `className` with these text fields; `done` hears whether it was stored
  // or why not (no server, no connection, refused). May call back later.
  virtual void SaveObject(const std::string& className,
                          const std::map<std::string, std::string>& fields, Stored done) = 0;
};

// The social network: its set-up, logins and sharing the result.
class SocialProvider {
 public:
  virtual ~SocialProvider() = default;
  virtual void Init() = 0;
  virtual void RefreshToken() = 0;
  // Start-up's login; `done` runs when it reports back, whatever the result.
  virtual void Login(std::function<void()> done) = 0;
  // A login the player asked for (the answer comes on the message bus).
  virtual void LoginFacebook() = 0;
  // Posts a screenshot of the result screen.
  virtual void ShareResult() = 0;
  virtual bool IsTakingScreenshot() = 0;
  virtual void ShareProgress(const std::string& text) = 0;
  virtual void ShareCancel() = 0;
};

// Ads: interstitials, reward videos and the cross-promotion.
class AdsProvider {
 public:
  static constexpr int kLives = 0;  // reward kinds, as the ad helper counts them
  static constexpr int kDiamonds = 1;
  virtual ~AdsProvider() = default;
  virtual void ShowFullScreenAd() = 0;
  // A reward video paying `rewardType` (0 lives, 1 diamonds); the ads pay when it completes.
  // False when there are no reward videos here (the caller tells the player).
  virtual bool ShowRewardVideo(int rewardType) = 0;
  virtual void ChooseCrossPromotion() = 0;
};

// Analytics events and the action log.
class AnalyticsProvider {
 public:
  virtual ~AnalyticsProvider() = default;
  // Android, iOS and the third tracking id, then the analytics service's own set-up.
  virtual void Setup(const std::array<std::string, 3>& ids) = 0;
  virtual void LogOpenScene(const std::string& name) = 0;      // "Open Scene"
  virtual void LogGameOpened() = 0;                            // "game started"
  virtual void LogABOnBoarding(const std::string& value) = 0;  // "AB_Onboarding"
  virtual void LogActionInit() = 0;                            // the action log's Init
};

// The menu's music and effects.
class MenuSoundProvider {
 public:
  virtual ~MenuSoundProvider() = default;
  virtual void PlayBackgroundMusic(float delaySeconds) = 0;
  virtual void StopBackgroundMusic() = 0;
  virtual void PlayGoToGame() = 0;
  virtual void PlayTabChange() = 0;
  virtual void PlayNewBest() = 0;
};

// What a screen asks of the menus around it.
class NavigationProvider {
 public:
  virtual ~NavigationProvider() = default;
  // The font for a language, by start-up's rule; false when that rule is not there yet (the
  // language chooser then applies its own).
  virtual bool SetupGameFont(const std::string& language) = 0;
  // A trigger to the main menu's animation ("hideall" when a tutorial run begins); false when
  // no main menu takes it.
  virtual bool MainMenuAnimationTrigger(const std::string& trigger) = 0;
};
