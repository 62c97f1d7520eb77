// House ad network: loading, showing, closing and reloading each kind of ad.
#include "host/ads/AdManager.hpp"

#include <utility>

#include "host/ads/AdTexts.hpp"
#include "host/ads/BannerView.hpp"
#include "host/ads/InterstitialCard.hpp"
#include "host/ads/RewardPreview.hpp"
#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/core/Settings.hpp"
#include "host/core/World.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Localization.hpp"

namespace host {

AdManager* AdManager::instance = nullptr;

namespace {

// The banner sits over the screen and its menu but under every pop-up, whose shade dims it and
// keeps its taps; the full-screen ads go over everything.
constexpr int kBannerOrder = SceneStack::kPopupOrder - 1;
constexpr int kFullScreenOrder = SceneStack::kOverlayOrder + 1;

template <class T>
void Run(std::function<T>& f) {
  // Cleared before it runs, so a callback that shows another ad keeps that one's callback.
  std::function<T> once = std::move(f);
  f = nullptr;
  if (once) once();
}

}  // namespace

AdManager* AdManager::Get() {
  if (instance != nullptr && !instance->IsDestroying()) return instance;
  World& world = Engine::Get().world();
  GameObject* object = world.CreateObject("AdManager");
  world.DontDestroyOnLoad(object);
  return object->AddComponent<AdManager>();
}

void AdManager::Awake() {
  AdTexts::Install();
  // A newer copy replaces the live one.
  if (instance != nullptr && instance != this && !instance->IsDestroying()) {
    instance->gameObject().world().Destroy(&instance->gameObject());
  }
  instance = this;
  gameObject().world().DontDestroyOnLoad(&gameObject());
  noAds_ = Settings::GetInt(kNoAdsKey, 0) == 1;
}

void AdManager::OnDestroy() {
  if (listening_ && SceneStack::HasInstance()) {
    SceneStack::Instance().onSceneFocused.Remove(focusListener_);
  }
  listening_ = false;
  World& world = gameObject().world();
  for (Component* view : {static_cast<Component*>(banner_), static_cast<Component*>(inter_),
                          static_cast<Component*>(reward_)}) {
    if (view == nullptr) continue;
    // The views must not call back into this manager once it is gone.
    if (auto* b = dynamic_cast<BannerView*>(view)) b->onGone = nullptr;
    if (auto* c = dynamic_cast<InterstitialCard*>(view)) c->onGone = nullptr;
    if (auto* r = dynamic_cast<RewardPreview*>(view)) r->onGone = nullptr;
    if (!view->IsDestroying()) world.Destroy(&view->gameObject());
  }
  banner_ = nullptr;
  inter_ = nullptr;
  reward_ = nullptr;
  if (SceneStack::HasInstance()) SceneStack::Instance().backKeyFirst = nullptr;
  if (instance == this) instance = nullptr;
}

void AdManager::MakeViews() {
  if (banner_ != nullptr) return;
  banner_ = BannerView::Create(kBannerOrder);
  banner_->onGone = [this] { banner_ = nullptr; };
  banner_->SetVisible(false);
  inter_ = InterstitialCard::Create(kFullScreenOrder);
  inter_->onGone = [this] { inter_ = nullptr; };
  inter_->onClosed.Add([this] { OnInterClosed(); });
  reward_ = RewardPreview::Create(kFullScreenOrder + 1);
  reward_->onGone = [this] { reward_ = nullptr; };
  reward_->playAudio = [this](const std::shared_ptr<AudioClip>& clip) {
    if (playPreviewAudio) playPreviewAudio(clip);
  };
  reward_->stopAudio = [this] {
    if (stopPreviewAudio) stopPreviewAudio();
  };
  reward_->onEarned.Add([this] {
    ++rewardEarned;
    Run(callback);
  });
  reward_->onClosed.Add([this](bool earned) { OnRewardClosed(earned); });
  // The back key closes a full-screen ad as its close button does (the card only once that
  // shows), and never reaches the screen under one.
  SceneStack::Instance().backKeyFirst = [this] {
    if (reward_ != nullptr && reward_->showing()) {
      reward_->CloseEarly();
      return true;
    }
    if (inter_ != nullptr && inter_->showing()) {
      inter_->Close();
      return true;
    }
    return false;
  };
}

void AdManager::Start() {
  // The house network is ready at once; the requests follow in the network's order.
  MakeViews();
  // What the house cards advertise changes with the game (the catalogue arrives during the
  // start-up, songs get unlocked), so each new screen brings the banner and the waiting card
  // up to date, as a network's banners refresh themselves.
  focusListener_ =
      SceneStack::Instance().onSceneFocused.Add([this](const std::string&) { RefreshCards(); });
  listening_ = true;
  started_ = true;
  host::Log::Info("House ads ready");
  if (useBanner) RequestBanner();
  if (useInterstitial) RequestInterstitial();
  if (useRewardAds) RequestRewardedAd();
  if (useInterstitial) RequestInterReward();
}

std::optional<HouseAdCard> AdManager::CardFor(std::string_view unit) const {
  if (cardSource) return cardSource(unit);
  HouseAdCard card;
  card.title = "Tiles";
  card.text = Localization::Instance().Get("ad_house_text");
  return card;
}

void AdManager::RefreshCards() {
  if (bannerLoaded_) {
    if (std::optional<HouseAdCard> card = CardFor(testMode ? bannerId_test : bannerId)) {
      banner_->Show(*card);
      ShowBannerIfWanted();
    }
  }
  if (interLoaded_ && !inter_->showing()) RequestInterstitial();
  if (interRewardLoaded_ && !inter_->showing()) RequestInterReward();
}

void AdManager::RequestBanner() {
  MakeViews();
  ++bannerRequests;
  const std::optional<HouseAdCard> card = CardFor(testMode ? bannerId_test : bannerId);
  if (!card) return;  // not loaded, not retried
  banner_->Show(*card);
  bannerLoaded_ = true;
  ShowBannerIfWanted();
}

void AdManager::ShowBannerIfWanted() {
  if (banner_ == nullptr || !bannerLoaded_) return;
  const bool wanted = !noAds_ && !(inRun && inRun()) && !(bannerAside && bannerAside());
  if (banner_->visible() != wanted) banner_->SetVisible(wanted);
  if (wanted && bannerLift) banner_->SetLift(bannerLift());
}

void AdManager::Update() {
  ShowBannerIfWanted();
}

void AdManager::RequestInterstitial() {
  interCard_ = CardFor(interId);
  interLoaded_ = interCard_.has_value();
}

void AdManager::RequestRewardedAd() {
  if (inRun && inRun()) {
    // Loaded when asked for instead (ShowRewardAd tries again).
    preview_.reset();
    rewardLoaded_ = false;
    return;
  }
  preview_ = previewSource ? previewSource() : std::nullopt;
  rewardLoaded_ = preview_.has_value();
}

void AdManager::RequestInterReward() {
  interRewardCard_ = CardFor(testMode ? interRewardId_test : interRewardId);
  interRewardLoaded_ = interRewardCard_.has_value();
}

bool AdManager::IsShowingAd() const {
  return (inter_ != nullptr && inter_->showing()) || (reward_ != nullptr && reward_->showing());
}

void AdManager::SetNoAds(bool on, bool save) {
  noAds_ = on;
  if (save) {
    Settings::SetInt(kNoAdsKey, on ? 1 : 0);
    Settings::Save();
  }
  ShowBannerIfWanted();
}

void AdManager::ShowInterAd(std::function<void()> cb) {
  MakeViews();
  const bool busy = inter_->showing() || reward_->showing();
  if (noAds_ || !interLoaded_ || busy) {
    if (cb) cb();
    return;
  }
  interCallback = std::move(cb);
  interLoaded_ = false;
  showingFallback_ = false;
  ++interShown;
  inter_->Show(*interCard_);
}

void AdManager::ShowRewardAd(std::function<void()> cb, std::function<void()> cbNotLoadedAd) {
  MakeViews();
  callback = std::move(cb);
  if (inter_->showing() || reward_->showing()) return;
  // A house preview loads from local files, so one missed at start (no catalogue yet) is
  // tried again here rather than never.
  if (!rewardLoaded_ && useRewardAds) RequestRewardedAd();
  if (rewardLoaded_) {
    rewardLoaded_ = false;
    ++rewardShown;
    reward_->Show(*preview_);
    return;
  }
  // The stand-in pays too, so it shows even when full-screen ads are switched off.
  if (interRewardLoaded_) {
    interRewardCallback = callback;
    interRewardLoaded_ = false;
    showingFallback_ = true;
    ++interRewardShown;
    inter_->Show(*interRewardCard_);
    return;
  }
  if (cbNotLoadedAd) cbNotLoadedAd();
}

void AdManager::OnInterClosed() {
  if (showingFallback_) {
    showingFallback_ = false;
    callback = nullptr;  // paid through the fallback's own callback
    Run(interRewardCallback);
    RequestInterReward();
    return;
  }
  RequestInterstitial();
  Run(interCallback);
}

void AdManager::OnRewardClosed(bool earned) {
  if (!earned) {
    callback = nullptr;
    if (onRewardClosedEarly) onRewardClosedEarly();
  }
  RequestRewardedAd();
}

}  // namespace host
