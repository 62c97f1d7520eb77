// The ad network wrapper, on a house network of our own: a banner strip, a full-screen card, a
// reward "video" (a song preview) and a second full-screen card that stands in for the reward
// video when none is ready. Only the ad source is ours; the operations are those of a network.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/ads/Types.hpp"
#include "host/core/Component.hpp"
#include "host/ui/Event.hpp"

namespace host {

class BannerView;
class InterstitialCard;
class RewardPreview;

class AdManager : public Component {
 public:
  // Settings-store key (int): 1 hides the banner and the full-screen ads (reward videos stay).
  static constexpr std::string_view kNoAdsKey = "NO_ADS";

  bool testMode = false;
  bool useBanner = true;
  bool useInterstitial = true;
  bool useRewardAds = true;
  // Units of the house network (the same for production and test).
  std::string bannerId = "house-banner";
  std::string bannerId_test = "house-banner";
  std::string interId = "house-interstitial";
  std::string interId_test = "house-interstitial";
  std::string rewardId = "house-reward";
  std::string rewardId_test = "house-reward";
  std::string interRewardId = "house-interstitial";
  std::string interRewardId_test = "house-interstitial";

  // What the house network advertises: the game supplies them. A card source answering
  // nothing leaves that ad unloaded; so does a preview source (no song to preview).
  std::function<std::optional<HouseAdCard>(std::string_view unit)> cardSource;
  std::function<std::optional<HousePreview>()> previewSource;
  std::function<void(const std::shared_ptr<AudioClip>&)> playPreviewAudio;
  std::function<void()> stopPreviewAudio;
  // True while a run is on: the banner steps aside (it would cover the tiles being pressed) and
  // no preview is decoded (it takes a noticeable part of a second).
  std::function<bool()> inRun;
  // True while the current screen has its own controls where the banner would be.
  std::function<bool()> bannerAside;
  // Units the banner sits above the bottom edge (over a bottom bar of the game's menu).
  std::function<float()> bannerLift;
  // The reward video closed before its end (nothing earned).
  std::function<void()> onRewardClosedEarly;

  // The live copy, or none.
  static AdManager* instance;
  // The live copy, made on a kept object when there is none.
  static AdManager* Get();

  // Shows the interstitial and keeps `callback` for its closing; runs it at once when none is
  // loaded or full-screen ads are switched off.
  void ShowInterAd(std::function<void()> callback = {});
  // Keeps `cb` for the earned reward; shows the reward video, else the fallback interstitial
  // (which pays `cb` when it closes), else runs `cbNotLoadedAd`.
  void ShowRewardAd(std::function<void()> cb, std::function<void()> cbNotLoadedAd = {});
  bool IsRewardAdLoaded() const { return rewardLoaded_; }
  bool IsInterLoaded() const { return interLoaded_; }
  bool IsInterRewardLoaded() const { return interRewardLoaded_; }
  // A full-screen ad or a reward video is on screen.
  bool IsShowingAd() const;

  // The banner and full-screen ads hidden (a setting, or --no-ads); saved when `save`.
  void SetNoAds(bool on, bool save = true);
  bool noAds() const { return noAds_; }

  // Shown so far, by kind.
  int bannerRequests = 0;
  int interShown = 0;
  int interRewardShown = 0;
  int rewardShown = 0;
  int rewardEarned = 0;

  BannerView* banner() const { return banner_; }
  InterstitialCard* interstitial() const { return inter_; }
  RewardPreview* rewardVideo() const { return reward_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Loading (the network's "request"): each kind loads again only after one of it closes.
  void RequestBanner();
  void RequestInterstitial();
  void RequestRewardedAd();
  void RequestInterReward();
  // Brings the banner and the waiting cards up to date (a new screen was shown).
  void RefreshCards();

 private:
  void MakeViews();
  void ShowBannerIfWanted();
  void OnInterClosed();
  void OnRewardClosed(bool earned);
  std::optional<HouseAdCard> CardFor(std::string_view unit) const;

  BannerView* banner_ = nullptr;
  InterstitialCard* inter_ = nullptr;
  RewardPreview* reward_ = nullptr;
  std::optional<HouseAdCard> interCard_;
  std::optional<HouseAdCard> interRewardCard_;
  std::optional<HousePreview> preview_;
  bool interLoaded_ = false;
  bool interRewardLoaded_ = false;
  bool rewardLoaded_ = false;
  bool bannerLoaded_ = false;
  bool showingFallback_ = false;
  bool noAds_ = false;
  bool started_ = false;
  bool listening_ = false;
  host::Event<const std::string&>::Id focusListener_ = 0;
  std::function<void()> callback;
  std::function<void()> interCallback;
  std::function<void()> interRewardCallback;
};

}  // namespace host
