// A stand-in for every provider, for tests that watch what a screen asks of the others: each
// call runs the lambda a test put in its slot; an empty slot acts as the null provider does.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "menus/GameProviders.hpp"

// Implements six provider interfaces in one object and routes each interface call to a
// std::function slot. An override tests its slot at call time, so a test may fill or replace slots
// before or after installing the fake. An empty slot gives a fixed neutral result: nothing, false,
// 0, -1, no value, or an immediate callback where the caller waits for one. The Install methods
// pass this object to a GameProviders holder as one base type at a time, which decides the place
// it takes. The holder gets a plain pointer, so the fake must stay alive while calls go through
// it.
struct FakeProviders : GameServerProvider,
                       SocialProvider,
                       AdsProvider,
                       AnalyticsProvider,
                       MenuSoundProvider,
                       NavigationProvider {
  // Game server.
  std::function<void()> initial, loginAsGuest;
  std::function<void(std::int32_t, std::int32_t, std::int32_t, std::int32_t)> addOrUpdateMeScore;
  std::function<bool()> rankingIsInit;
  std::function<std::optional<std::string>(std::int32_t)> beatenPlayerName;
  std::function<std::int32_t(std::int32_t)> rankMeBySong;
  std::function<std::optional<std::int32_t>()> globalRankIndexMe;
  std::function<void(Done)> requestGlobalRanking;
  std::function<void(std::int32_t, std::int32_t, const std::string&, Text, Text)> sortGlobally;
  std::function<std::int32_t()> challengeTotalUser;
  std::function<void(std::int32_t)> challengePostScore;
  std::function<void(const std::string&, const std::map<std::string, std::string>&, Stored)>
      saveBackendObject;
  // Social network.
  std::function<void()> socialInit, socialRefreshToken, loginFacebook, shareResult, shareCancel;
  std::function<void(std::function<void()>)> loginWithSocialNetwork;
  std::function<bool()> isTakingScreenshot;
  std::function<void(const std::string&)> shareProgress;
  // Ads.
  std::function<void()> showFullScreenAd, chooseCrossPromotion;
  // Returns void: the bool that ShowRewardVideo gives its caller depends on whether this slot is
  // filled, not on what the lambda does.
  std::function<void(int)> showRewardVideo;
  // Analytics.
  std::function<void(const std::array<std::string, 3>&)> setupAnalytics;
  std::function<void(const std::string&)> logOpenScene, logABOnBoarding;
  std::function<void()> logGameOpened, logActionInit;
  // Menu sound.
  std::function<void(float)> playBackgroundMusic;
  std::function<void()> stopBackgroundMusic, playGoToGameSound, playTabChangeSound,
      playNewBestSound;
  // Navigation.
  std::function<void(const std::string&)> setupGameFont, mainMenuAnimationTrigger;

  void Initial() override { Run(initial); }
  void LoginAsGuest() override { Run(loginAsGuest); }
  void AddOrUpdateMeScore(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) override {
    if (addOrUpdateMeScore) addOrUpdateMeScore(a, b, c, d);
  }
  // The left side of && guards the call, since calling an empty std::function throws
  // std::bad_function_call. An empty slot therefore reads as "ranking not ready".
  bool RankingIsInit() override { return rankingIsInit && rankingIsInit(); }
  std::optional<std::string> BeatenPlayerName(std::int32_t id) override {
    return beatenPlayerName ? beatenPlayerName(id) : std::nullopt;
  }
  std::int32_t RankMeBySong(std::int32_t id) override {
    return rankMeBySong ? rankMeBySong(id) : 0;
  }
  std::optional<std::int32_t> GlobalRankIndexMe() override {
    return globalRankIndexMe ? globalRankIndexMe() : std::nullopt;
  }
  // The callback moves into the slot, which may run it at once, keep it for later or drop it. With
  // an empty slot it is never run, unlike in SaveObject and Login.
  void RequestGlobalRanking(Done done) override {
    if (requestGlobalRanking) requestGlobalRanking(std::move(done));
  }
  void SortGlobally(std::int32_t s, std::int32_t t, const std::string& c, Text ok,
                    Text failed) override {
    if (sortGlobally) sortGlobally(s, t, c, std::move(ok), std::move(failed));
  }
  std::int32_t ChallengeTotalUser() override {
    // The fallback is -1 and not 0, so a test can still answer 0 as a real count.
    return challengeTotalUser ? challengeTotalUser() : -1;
  }
  void ChallengePostScore(std::int32_t score) override {
    if (challengePostScore) challengePostScore(score);
  }
  // A filled slot takes over the duty to call `done`. Without one the failure is reported before
  // SaveObject returns, so a caller must be ready for its callback inside the call. An empty
  // `done` is allowed on that path.
  void SaveObject(const std::string& className, const std::map<std::string, std::string>& fields,
                  Stored done) override {
    if (saveBackendObject) {
      saveBackendObject(className, fields, std::move(done));
    } else if (done) {
      done(false, "no backend");
    }
  }
  void Init() override { Run(socialInit); }
  void RefreshToken() override { Run(socialRefreshToken); }
  // With an empty slot the login counts as finished at once, so a start-up chain waiting on `done`
  // goes on. A test that wants to hold the chain fills the slot and keeps the callback.
  void Login(std::function<void()> done) override {
    if (loginWithSocialNetwork) {
      loginWithSocialNetwork(std::move(done));
    } else if (done) {
      done();
    }
  }
  void LoginFacebook() override { Run(loginFacebook); }
  void ShareResult() override { Run(shareResult); }
  bool IsTakingScreenshot() override { return isTakingScreenshot && isTakingScreenshot(); }
  void ShareProgress(const std::string& text) override {
    if (shareProgress) shareProgress(text);
  }
  void ShareCancel() override { Run(shareCancel); }
  void ShowFullScreenAd() override { Run(showFullScreenAd); }
  // True means that a slot took the request. It says nothing of whether a video ended or a reward
  // was paid.
  bool ShowRewardVideo(int kind) override {
    if (!showRewardVideo) return false;
    showRewardVideo(kind);
    return true;
  }
  void ChooseCrossPromotion() override { Run(chooseCrossPromotion); }
  void Setup(const std::array<std::string, 3>& ids) override {
    if (setupAnalytics) setupAnalytics(ids);
  }
  void LogOpenScene(const std::string& name) override {
    if (logOpenScene) logOpenScene(name);
  }
  void LogGameOpened() override { Run(logGameOpened); }
  void LogABOnBoarding(const std::string& value) override {
    if (logABOnBoarding) logABOnBoarding(value);
  }
  void LogActionInit() override { Run(logActionInit); }
  void PlayBackgroundMusic(float delay) override {
    if (playBackgroundMusic) playBackgroundMusic(delay);
  }
  void StopBackgroundMusic() override { Run(stopBackgroundMusic); }
  void PlayGoToGame() override { Run(playGoToGameSound); }
  void PlayTabChange() override { Run(playTabChangeSound); }
  void PlayNewBest() override { Run(playNewBestSound); }
  bool SetupGameFont(const std::string& language) override {
    if (!setupGameFont) return false;
    setupGameFont(language);
    return true;
  }
  bool MainMenuAnimationTrigger(const std::string& trigger) override {
    if (!mainMenuAnimationTrigger) return false;
    mainMenuAnimationTrigger(trigger);
    return true;
  }

  // Puts this fake in every slot of `providers` (or in the named ones).
  void InstallAll(GameProviders& providers) {
    InstallGameServer(providers);
    // The cast picks the holder's slot: a bare `this` would fit all six interfaces equally well.
    providers.Set(static_cast<SocialProvider*>(this));
    InstallAds(providers);
    InstallAnalytics(providers);
    InstallMenuSound(providers);
    providers.Set(static_cast<NavigationProvider*>(this));
  }
  void InstallGameServer(GameProviders& p) { p.Set(static_cast<GameServerProvider*>(this)); }
  void InstallSocial(GameProviders& p) { p.Set(static_cast<SocialProvider*>(this)); }
  void InstallAds(GameProviders& p) { p.Set(static_cast<AdsProvider*>(this)); }
  void InstallAnalytics(GameProviders& p) { p.Set(static_cast<AnalyticsProvider*>(this)); }
  void InstallMenuSound(GameProviders& p) { p.Set(static_cast<MenuSoundProvider*>(this)); }
  void InstallNavigation(GameProviders& p) { p.Set(static_cast<NavigationProvider*>(this)); }

 private:
  // For slots without arguments. Those with arguments repeat the same emptiness check in their own
  // override.
  static void Run(const std::function<void()>& slot) {
    if (slot) slot();
  }
};
