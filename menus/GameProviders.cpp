// The providers' holder and the null providers behind every slot nobody set.
#include "menus/GameProviders.hpp"

#include "host/core/Log.hpp"

namespace {

// Each null provider does nothing, answers "unknown", and notes the call once.
class NullGameServer : public GameServerProvider {
 public:
  // Runs while the owner is itself still being constructed, so it may only keep the reference and
  // must not call NoteMissing.
  explicit NullGameServer(GameProviders& owner) : owner_(owner) {}
  void Initial() override { owner_.NoteMissing("game-server client Initial"); }
  void LoginAsGuest() override { owner_.NoteMissing("guest login"); }
  void AddOrUpdateMeScore(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {
    owner_.NoteMissing("the ranking service (AddorUpdateMeScore)");
  }
  bool RankingIsInit() override {
    owner_.NoteMissing("the ranking service (IsInit)");
    return false;
  }
  std::optional<std::string> BeatenPlayerName(std::int32_t) override {
    owner_.NoteMissing("the ranking service (GetYouBeatPlayerBySong)");
    return std::nullopt;
  }
  std::int32_t RankMeBySong(std::int32_t) override {
    owner_.NoteMissing("the ranking service (GetRankMeBySong)");
    return 0;
  }
  // No value, where a number such as 0 could be taken for a real index.
  std::optional<std::int32_t> GlobalRankIndexMe() override {
    owner_.NoteMissing("the ranking service (index_me)");
    return std::nullopt;
  }
  // The callback is dropped uncalled, so a caller must not depend on it to go on. SortGlobally
  // treats both of its callbacks the same way.
  void RequestGlobalRanking(Done) override {
    owner_.NoteMissing("the ranking service (global ranking 1-50)");
  }
  void SortGlobally(std::int32_t, std::int32_t, const std::string&, Text, Text) override {
    owner_.NoteMissing("the backend function SortGlobally");
  }
  // -1 keeps "unknown" apart from a list with 0 users.
  std::int32_t ChallengeTotalUser() override {
    owner_.NoteMissing("the challenge list (currentTotalUser)");
    return -1;
  }
  void ChallengePostScore(std::int32_t) override {
    owner_.NoteMissing("the challenge list (PostScore)");
  }
  // Unlike the ranking requests this one answers, with failure and a reason, and does so before
  // SaveObject returns. The test matters because calling an empty std::function throws.
  void SaveObject(const std::string&, const std::map<std::string, std::string>&,
                  Stored done) override {
    owner_.NoteMissing("backend for stored objects (SaveObject)");
    if (done) done(false, "no backend");
  }

 private:
  GameProviders& owner_;
};

class NullSocial : public SocialProvider {
 public:
  explicit NullSocial(GameProviders& owner) : owner_(owner) {}
  void Init() override { owner_.NoteMissing("social network Init"); }
  void RefreshToken() override { owner_.NoteMissing("social network RefreshToken"); }
  // Runs `done` at once although nobody was logged in, so the caller's flow continues. `done`
  // carries no result and is no proof of a login.
  void Login(std::function<void()> done) override {
    owner_.NoteMissing("social-network login");
    if (done) done();
  }
  void LoginFacebook() override {
    owner_.NoteMissing("the social login (GlobalService.LoginFacebook)");
  }
  void ShareResult() override { owner_.NoteMissing("the share component (post a screenshot)"); }
  // False lets code that waits for a screenshot to finish carry on.
  bool IsTakingScreenshot() override {
    owner_.NoteMissing("the share component (isTakingScreenshot)");
    return false;
  }
  void ShareProgress(const std::string&) override {
    owner_.NoteMissing("the share component (ShareProgress)");
  }
  void ShareCancel() override { owner_.NoteMissing("the share component (SendCancel)"); }

 private:
  GameProviders& owner_;
};

class NullAds : public AdsProvider {
 public:
  explicit NullAds(GameProviders& owner) : owner_(owner) {}
  void ShowFullScreenAd() override { owner_.NoteMissing("the full-screen ad"); }
  // Every rewardType other than 1 is noted as lives. The two texts differ, so each kind gets its
  // own log line.
  bool ShowRewardVideo(int rewardType) override {
    owner_.NoteMissing(rewardType == 1 ? "the reward video for diamonds"
                                       : "the reward video for lives");
    return false;
  }
  void ChooseCrossPromotion() override { owner_.NoteMissing("cross-promotion choice"); }

 private:
  GameProviders& owner_;
};

class NullAnalytics : public AnalyticsProvider {
 public:
  explicit NullAnalytics(GameProviders& owner) : owner_(owner) {}
  void Setup(const std::array<std::string, 3>&) override { owner_.NoteMissing("analytics set-up"); }
  // The scene name is left out of the note, so opening many scenes still logs one line.
  void LogOpenScene(const std::string&) override { owner_.NoteMissing("open-scene analytics"); }
  void LogGameOpened() override { owner_.NoteMissing("game-opened analytics"); }
  void LogABOnBoarding(const std::string&) override { owner_.NoteMissing("onboarding analytics"); }
  void LogActionInit() override { owner_.NoteMissing("action log Init"); }

 private:
  GameProviders& owner_;
};

class NullMenuSound : public MenuSoundProvider {
 public:
  explicit NullMenuSound(GameProviders& owner) : owner_(owner) {}
  void PlayBackgroundMusic(float) override { owner_.NoteMissing("the menu music"); }
  // Has its own text, so a stop is noted even when the start already was.
  void StopBackgroundMusic() override { owner_.NoteMissing("the menu music (stop)"); }
  void PlayGoToGame() override { owner_.NoteMissing("the go-to-game sound"); }
  void PlayTabChange() override { owner_.NoteMissing("the tab sound"); }
  void PlayNewBest() override { owner_.NoteMissing("the new-best sound"); }

 private:
  GameProviders& owner_;
};

class NullNavigation : public NavigationProvider {
 public:
  explicit NullNavigation(GameProviders& owner) : owner_(owner) {}
  // The one null method that logs nothing; the false answer is all the caller gets.
  bool SetupGameFont(const std::string&) override { return false; }
  bool MainMenuAnimationTrigger(const std::string&) override {
    owner_.NoteMissing("main menu animation");
    return false;
  }

 private:
  GameProviders& owner_;
};

}  // namespace

// Keeps the six null providers in one allocation that lives as long as the holder, so the slots
// can point into it. All six share one owner and therefore one set of noted calls.
struct GameProviders::Nulls {
  explicit Nulls(GameProviders& owner)
      : gameServer(owner),
        social(owner),
        ads(owner),
        analytics(owner),
        menuSound(owner),
        navigation(owner) {}
  NullGameServer gameServer;
  NullSocial social;
  NullAds ads;
  NullAnalytics analytics;
  NullMenuSound menuSound;
  NullNavigation navigation;
};

// The slots take their addresses from nulls_, so nulls_ has to be declared before them in the
// class: members are initialised in declaration order, not in the order written here.
GameProviders::GameProviders()
    : nulls_(std::make_unique<Nulls>(*this)),
      gameServer_(&nulls_->gameServer),
      social_(&nulls_->social),
      ads_(&nulls_->ads),
      analytics_(&nulls_->analytics),
      menuSound_(&nulls_->menuSound),
      navigation_(&nulls_->navigation) {}

// Defined here, where Nulls is a complete type, because the unique_ptr needs that to delete it.
GameProviders::~GameProviders() = default;

// The pointer's type picks the slot, and null puts the null provider back, so a slot is never
// null. The null must be typed, as a bare nullptr fits all six overloads equally. The holder does
// not own `p`: it must outlive its use here or be replaced first.
void GameProviders::Set(GameServerProvider* p) {
  gameServer_ = p != nullptr ? p : &nulls_->gameServer;
}
void GameProviders::Set(SocialProvider* p) {
  social_ = p != nullptr ? p : &nulls_->social;
}
void GameProviders::Set(AdsProvider* p) {
  ads_ = p != nullptr ? p : &nulls_->ads;
}
void GameProviders::Set(AnalyticsProvider* p) {
  analytics_ = p != nullptr ? p : &nulls_->analytics;
}
void GameProviders::Set(MenuSoundProvider* p) {
  menuSound_ = p != nullptr ? p : &nulls_->menuSound;
}
void GameProviders::Set(NavigationProvider* p) {
  navigation_ = p != nullptr ? p : &nulls_->navigation;
}

// Compares addresses, not behaviour: a slot is absent while it points at its own null provider,
// and a provider set from outside counts as present even if it does nothing.
std::vector<std::string> GameProviders::Absent() const {
  std::vector<std::string> absent;
  if (gameServer_ == &nulls_->gameServer) absent.emplace_back("game server");
  if (social_ == &nulls_->social) absent.emplace_back("social network");
  if (ads_ == &nulls_->ads) absent.emplace_back("ads");
  if (analytics_ == &nulls_->analytics) absent.emplace_back("analytics");
  if (menuSound_ == &nulls_->menuSound) absent.emplace_back("menu sound");
  if (navigation_ == &nulls_->navigation) absent.emplace_back("navigation");
  return absent;
}

// Reads the slots as they are now, so call it after the Set calls; earlier it would also warn
// about slots still to be filled.
void GameProviders::ReportAbsent() const {
  for (const std::string& name : Absent()) {
    host::Log::Warning("No " + name + " provider is wired: its calls do nothing");
  }
}

// Logs a text the first time and ignores it afterwards, so a method polled every frame cannot
// flood the log. The text itself is the key: two methods sharing one would share a single line.
// Looking up a string_view without building a string needs a set with a transparent comparison.
void GameProviders::NoteMissing(std::string_view call) {
  if (missing_.count(call) != 0) return;
  // Stores its own copy of the text, since the view may not outlive the call.
  missing_.emplace(call);
  host::Log::Info("No " + std::string(call) + " in this build; skipped");
}
