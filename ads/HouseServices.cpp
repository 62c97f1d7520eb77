// The services of ads, analytics and sharing.
#include "ads/HouseServices.hpp"

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "ads/AdHelper.hpp"
#include "ads/AdsPopUpController.hpp"
#include "ads/SongPreviewSource.hpp"
#include "analytics/AnalyticsHelper.hpp"
#include "analytics/ServerAnalyticsUploader.hpp"
#include "audio/AudioEffectManager.hpp"
#include "gameplay/InGameUIController.hpp"
#include "host/ads/AdManager.hpp"
#include "host/ads/AdTexts.hpp"
#include "host/analytics/AnalyticsService.hpp"
#include "host/audio/AudioSource.hpp"
#include "host/core/Engine.hpp"
#include "host/core/Log.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Localization.hpp"
#include "menus/SceneManager.hpp"
#include "menus/screens/MainMenuController.hpp"
#include "menus/screens/MenuLayout.hpp"
#include "player/PlayerDataService.hpp"
#include "results/ResultSceneController.hpp"
#include "social/ShareFacebookPopUp.hpp"
#include "social/SocialPost.hpp"
#include "startup/ConfigManager.hpp"
#include "util/MessageBus.hpp"

std::optional<host::HouseAdCard> HouseServices::SongCard(std::string_view /*unit*/) {
  host::HouseAdCard card;
  card.title = "Tiles";
  card.text = host::Localization::Instance().Get("ad_house_text");
  const std::shared_ptr<ConfigSongData>& table = ConfigManager::Instance().configSongData;
  if (!table) return card;
  for (const ConfigSongData::RecordPtr& song : table->GetAllSong()) {
    if (!song || !SongPreviewSource::IsLocked(*song)) continue;
    card.title = song->songName;
    card.text = host::AdTexts::Filled("ad_song_text", "artist", song->author);
    for (const auto& [name, value] :
         {std::pair{"{level}", song->levelUnlock}, std::pair{"{price}", song->priceRuby}}) {
      const std::string_view mark = name;
      if (const auto at = card.text.find(mark); at != std::string::npos) {
        card.text.replace(at, mark.size(), std::to_string(value));
      }
    }
    const host::HousePreview cover = SongPreviewSource::Cover(*song);
    card.accent = cover.coverTop;
    break;
  }
  return card;
}

void HouseServices::PlayPreview(const std::shared_ptr<host::AudioClip>& clip) {
  // The menu music's own source plays the preview, so the two never sound together.
  AudioEffectManager* audio = AudioEffectManager::Instance();
  if (audio->bgAu == nullptr) return;
  audio->bgAu->Stop();
  audio->bgAu->clip = clip;
  // With looping off the preview plays once and ends by itself, even if StopPreview comes late.
  audio->bgAu->SetLoop(false);
  audio->bgAu->SetVolume(0.8f);
  audio->bgAu->Play();
}

void HouseServices::StopPreview() {
  if (!AudioEffectManager::HasInstance()) return;
  AudioEffectManager* audio = AudioEffectManager::Instance();
  if (audio->bgAu == nullptr) return;
  audio->bgAu->Stop();
  // PlayPreview put its own clip on this source, so the menu music's clip has to go back before
  // PlayBG; otherwise the source would still hold the preview.
  audio->bgAu->clip = audio->bgEffect;
  audio->PlayBG(0.0f);
}

SocialPost* HouseServices::ResultShare() {
  if (!host::SceneStack::HasInstance()) return nullptr;
  // The screen is searched for on each call rather than remembered, so no pointer to a closed
  // screen is kept. A dynamic_cast of null gives null, so a screen that was not found and one of
  // another type both end in the check below.
  auto* screen = dynamic_cast<ResultSceneController*>(
      host::SceneStack::Instance().Find(GetName(Scenes::ResultUI)));
  if (screen == nullptr || screen->shareButton == nullptr) return nullptr;
  return SocialPost::AttachTo(&screen->shareButton->gameObject());
}

bool HouseServices::InRun() {
  // A board on screen is a run, whether a scene opened it or the command line did.
  if (InGameUIController::HasInstance() &&
      InGameUIController::Instance()->gameObject().activeInHierarchy()) {
    return true;
  }
  if (!SceneManager::HasInstance()) return false;
  const Scenes scene = SceneManager::Instance()->CurrentScene;
  return scene == Scenes::MainGame || scene == Scenes::OnlineMainGame;
}

void HouseServices::Start(const HouseServicesOptions& options) {
  host::AnalyticsService& analytics = host::AnalyticsService::Instance();
  analytics.Install(host::Engine::Get());
  analytics.isBusy = [] { return InRun(); };
  // The game server takes the batches once sending is switched on (ANALYTICS_SENDING = 1) and
  // a server is configured; until then events stay in the local file only.
  analytics.SetUploader(std::make_shared<ServerAnalyticsUploader>());
  AnalyticsHelper::Instance();

  host::AdManager* ads = host::AdManager::Get();
  if (options.noAds) ads->SetNoAds(true, false);
  auto previews = std::make_shared<SongPreviewSource>();
  previews->contentFolder = options.contentFolder;
  ads->cardSource = SongCard;
  ads->previewSource = [previews] { return previews->Next(); };
  ads->playPreviewAudio = HouseServices::PlayPreview;
  ads->stopPreviewAudio = HouseServices::StopPreview;
  ads->inRun = [] { return InRun(); };
  // Over the main menu's bottom bar, so its tabs stay in reach.
  ads->bannerLift = [] {
    if (!SceneManager::HasInstance()) return 0.0f;
    auto* menu = dynamic_cast<MainMenuController*>(SceneManager::Instance()->mainMenu);
    const bool bar =
        menu != nullptr && menu->bottomBar != nullptr && menu->bottomBar->activeInHierarchy();
    return bar ? static_cast<float>(MenuLayout::kBottomBar) : 0.0f;
  };
  // The banner rests on the main menu's bottom bar. A screen without that bar keeps its own
  // buttons along the bottom (the result screen, the timing screens, the leaderboards), and
  // the splash and welcome screens come before any menu: the banner stays aside on all of them.
  ads->bannerAside = [] {
    if (!SceneManager::HasInstance()) return true;
    auto* menu = dynamic_cast<MainMenuController*>(SceneManager::Instance()->mainMenu);
    return menu == nullptr || menu->bottomBar == nullptr || !menu->bottomBar->activeInHierarchy();
  };
  AdHelper::Instance();
  // A song bought or unlocked by a level is no longer one to advertise: the banner's card is
  // chosen again at once rather than at the next screen.
  static const MessageHandler refreshCards = [](const Message&) {
    if (host::Engine::Exists()) host::AdManager::Get()->RefreshCards();
  };
  for (MessageBusType type : {MessageBusType::DiamondChanged, MessageBusType::UserLevelChanged}) {
    MessageBus::Instance()->Unsubscribe(type, refreshCards);
    MessageBus::Instance()->Subscribe(type, refreshCards);
  }

  ShareFacebookPopUp::Register();
  AdsPopUpController::Register();
  host::Log::Info(std::string("Ads, analytics and sharing started") +
                  (ads->noAds() ? " (banner and full-screen ads off)" : ""));
}
