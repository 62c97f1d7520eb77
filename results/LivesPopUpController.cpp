// The lives pop-up: layout, offers, the exchange and the video button.
#include "results/LivesPopUpController.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "analytics/AnalyticsHelper.hpp"
#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/core/Tween.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"
#include "menus/MessageBoxDataModel.hpp"
#include "menus/SceneManager.hpp"
#include "player/PlayerDataService.hpp"
#include "progression/LivesManager.hpp"
#include "results/LivesExchangeItem.hpp"
#include "results/LivesTexts.hpp"
#include "startup/ConfigManager.hpp"

namespace {

using host::Color;
using host::GameObject;
using host::Label;

using Kit = host::UiKit;

}  // namespace

// Sells lives for diamonds in a pop-up and shows the life count, a bar and the time to the next
// life. Build lays out the widgets and wires the buttons; OnSet fills them from the settings and
// the player's data, and the bus is listened to from OnShown until OnHidden or OnDestroy. A press
// on an offer travels through LivesExchangeItem's onClicked to OnLifeItemClicked, which checks the
// offer, makes the exchange and starts PlayLifeAnimation. While that animation runs, the active
// gained label tells OnLivesChanged to leave the bar alone.
host::SceneController* LivesPopUpController::Build(GameObject& root) {
  auto* c = root.AddComponent<LivesPopUpController>();
  const Kit::PopupCard frame = Kit::Card(root, {480, 560});
  GameObject* p = frame.body;
  Kit::Text(p, "Title", "", {0, 230}, 38, {400, 50}, Kit::kCardInk)->SetKey("lives_title");
  c->closeButton = frame.close;
  c->closeButton->onClick.Add([c] { c->CloseThisPopUp(); });

  // The lives left and the time to the next one.
  Kit::IconSprite(p, "Heart", host::Icon::Heart, {-70, 150}, 64, Kit::kLife);
  c->livesLabel = Kit::Text(p, "Lives", "", {30, 150}, 48, {160, 64}, Kit::kCardInk);
  c->lifeBar = host::ui::Create<host::ProgressBar>(p, "LifeBar");
  c->lifeBar->size = {300, 12};
  c->lifeBar->backgroundColor = {0.88f, 0.88f, 0.92f, 1.0f};
  c->lifeBar->fillColor = Kit::kLife;
  c->lifeBar->cornerRadius = 6;
  c->lifeBar->gameObject().localPosition = {0, 102, 0};
  c->countDownLabel = Kit::Text(p, "CountDown", "", {0, 74}, 26, {420, 36}, {0.4f, 0.4f, 0.48f, 1});

  // The offers, side by side.
  const char* names[] = {"Offer1", "Offer2"};
  for (int i = 0; i < 2; ++i) {
    auto* face = Kit::Rounded(p, names[i], {i == 0 ? -110.0f : 110.0f, -30}, {200, 150},
                              {0.90f, 0.92f, 0.98f, 1.0f}, 20);
    GameObject* f = &face->gameObject();
    auto* item = f->AddComponent<LivesExchangeItem>();
    Kit::IconSprite(f, "LifeIcon", host::Icon::Heart, {-50, 35}, 42, Kit::kLife);
    item->livesLabel = Kit::Text(f, "LivesValue", "", {20, 35}, 34, {110, 46}, Kit::kCardInk);
    auto* priceFace = Kit::Rounded(f, "Price", {0, -38}, {170, 52}, Kit::kDiamondFace, 26);
    Kit::IconSprite(&priceFace->gameObject(), "DiamondIcon", host::Icon::Diamond, {-45, 0}, 32,
                    Color::White());
    item->priceLabel = Kit::Text(&priceFace->gameObject(), "PriceValue", "", {20, 0}, 28, {100, 46},
                                 Color::White());
    item->button = face->gameObject().AddComponent<host::Button>();
    // The button only passes its offer on. What a purchase does is attached to onClicked in
    // SetUpOffers, so the offers can be set up again without touching the button.
    item->button->onClick.Add([item] { item->BuyEnergySupply(); });
    // The index ties the view to its settings: items[0] takes the first lives value and price,
    // items[1] the second.
    c->items[static_cast<std::size_t>(i)] = item;
  }

  // The lives an exchange gives, on their way from the offer to the bar (hidden between).
  c->gainedLabel = Kit::Text(p, "GainedLives", "", {0, 0}, 40, {160, 50}, Kit::kLife);
  c->gainedLabel->gameObject().SetActive(false);

  // The free-lives video.
  auto* video = Kit::Rounded(p, "FreeLives", {0, -190}, {420, 80}, Kit::kGreen, 40);
  Kit::Text(&video->gameObject(), "Label", "", {-50, 0}, 28, {260, 50}, Color::White())
      ->SetKey("lives_video");
  Kit::IconSprite(&video->gameObject(), "LifeIcon", host::Icon::Heart, {110, 0}, 40, Kit::kLife);
  c->freeLifeLabel =
      Kit::Text(&video->gameObject(), "FreeValue", "", {160, 0}, 28, {70, 50}, Color::White());
  c->videoButton = video->gameObject().AddComponent<host::Button>();
  c->videoButton->onClick.Add([c] { c->GetFreeLife(); });
  return c;
}

void LivesPopUpController::Register() {
  LivesTexts::Install();
  host::SceneStack::Instance().Register(GetName(Scenes::LivesPopup), host::SceneKind::Popup,
                                        LivesPopUpController::Build);
  // The lives service asks for the pop-up on the bus; registering again keeps one listener.
  static const MessageHandler show(
      [](const Message&) { SceneManager::Instance()->OpenPopup(Scenes::LivesPopup); });
  // `show` is static, so a repeated Register removes the very handler that the earlier call added.
  // A handler made anew on each call could not be matched with the old one.
  MessageBus::Instance()->Unsubscribe(MessageBusType::ShowLivesPopup, show);
  MessageBus::Instance()->Subscribe(MessageBusType::ShowLivesPopup, show);
}

// The data passed in is ignored; everything shown comes from the settings and the services.
void LivesPopUpController::OnSet(const std::any& /*data*/) {
  GameConfigModel& configs = ConfigManager::Instance().GameConfigs();
  const std::int32_t videoLives = configs.videoAdsRewardLife;
  // A setting of 0 is shown as "x2"; any other value is shown as it stands, so 3 gives "x3".
  freeLifeLabel->SetText("x" + std::to_string(videoLives == 0 ? 2 : videoLives));
  SetUpOffers();
  livesLabel->SetText(std::to_string(PlayerDataService::Instance().GetLife()));
  // Tweens left from an earlier animation would go on overwriting the bar and the label, so they
  // are killed before new values are set. The label is then hidden by hand, since a killed tween
  // cannot be counted on to do it, and a label left active would block bar updates in
  // OnLivesChanged.
  host::Tweens().KillLinked(&lifeBar->gameObject());
  host::Tweens().KillLinked(&gainedLabel->gameObject());
  gainedLabel->gameObject().SetActive(false);
  lifeBar->SetValue(BarValue(PlayerDataService::Instance().GetLife()));
  // Without a lives manager the time counts as 0, which shows either the full text or nothing.
  ShowCountDown(LivesManager::HasInstance() ? LivesManager::Instance()->SecondsToNextLife() : 0);
}

// Pairs lives and prices by index and can run repeatedly on the same views.
void LivesPopUpController::SetUpOffers() {
  GameConfigModel& configs = ConfigManager::Instance().GameConfigs();
  // The defaults are written into the shared settings, not into a local copy, because
  // OnLifeItemClicked later searches the same list. Both lists are replaced together so that
  // values and prices stay paired.
  if (configs.lives_exchange_values.empty()) {
    configs.lives_exchange_values.assign(kDefaultValues.begin(), kDefaultValues.end());
    configs.lives_exchange_prices.assign(kDefaultPrices.begin(), kDefaultPrices.end());
  }
  const auto& values = configs.lives_exchange_values;
  const auto& prices = configs.lives_exchange_prices;
  for (std::size_t i = 0; i < items.size(); ++i) {
    LivesExchangeItem* item = items[i];
    if (item == nullptr) continue;
    // The listener of the previous setup goes first; otherwise one press would buy once for every
    // time the offers were set up. Resetting the id to 0 keeps a view that is not offered this
    // time from holding on to an old one.
    item->onClicked.Remove(itemListeners_[i]);
    itemListeners_[i] = 0;
    // An offer needs both its lives and its price; one without a price would be free.
    const bool offered = i < values.size() && i < prices.size();
    // With two lives values and one price, the first offer is shown and the second is hidden with
    // a warning. An offer missing from both lists is hidden without one.
    if (i < values.size() && !offered) {
      host::Log::Warning("LivesPopUp: offer " + std::to_string(i + 1) +
                         " has no price in the game settings; not offered");
    }
    item->gameObject().SetActive(offered);
    if (!offered) continue;
    item->livesValue = values[i];
    item->price = prices[i];
    itemListeners_[i] =
        item->onClicked.Add([this](LivesExchangeItem* it) { OnLifeItemClicked(it); });
    item->InitUI();
  }
}

void LivesPopUpController::OnShown() {
  Listen(true);
}

void LivesPopUpController::OnHidden() {
  Listen(false);
}

void LivesPopUpController::OnDestroy() {
  // Covers a pop-up destroyed without being hidden first; after OnHidden the flag makes this call
  // do nothing.
  Listen(false);
}

void LivesPopUpController::Listen(bool on) {
  if (on == listening_) return;
  // With the bus gone there is nothing to unsubscribe from, so only the flag is cleared and
  // Instance() is not called.
  if (!on && !MessageBus::HasInstance()) {
    listening_ = false;
    return;
  }
  MessageBus* bus = MessageBus::Instance();
  if (on) {
    bus->Subscribe(MessageBusType::LifeChanged, livesChanged_);
    bus->Subscribe(MessageBusType::TimeLifeCountDown, countDown_);
  } else {
    bus->Unsubscribe(MessageBusType::LifeChanged, livesChanged_);
    bus->Unsubscribe(MessageBusType::TimeLifeCountDown, countDown_);
  }
  listening_ = on;
}

void LivesPopUpController::OnLifeItemClicked(LivesExchangeItem* item) {
  if (item == nullptr) return;
  auto& service = PlayerDataService::Instance();
  // A mistyped settings entry must not hand out diamonds or take lives.
  if (service.GetPlayerData() == nullptr || item->price < 0 || item->livesValue < 1) return;
  // Having exactly the price is enough: 20 diamonds buy an offer at 20.
  if (service.GetRuby() < item->price) {
    // Said, not silently ignored: the player sees why nothing was bought.
    host::Localization& texts = host::Localization::Instance();
    SceneManager::Instance()->OpenPopup(Scenes::MessageBoxPopup,
                                        MessageBoxDataModel(texts.Get("lives_not_enough_diamonds"),
                                                            texts.Get("lives_ok"), [] {}, "", {}));
    return;
  }
  AnalyticsHelper::Instance()->LogBuyInGameItem("life", item->livesValue, item->price);
  // Read before AddLife, because the animation needs the old count for its "+n" text and the bar's
  // starting point. The lives must also be added before AddRuby, whose save is meant to include
  // them.
  const std::int32_t before = service.GetLife();
  service.AddLife(item->livesValue);
  service.AddRuby(-item->price);  // saves the record, lives included
  const auto& values = ConfigManager::Instance().GameConfigs().lives_exchange_values;
  // The offer's place is found by its lives value, and with equal values the first one counts. If
  // the value is not in the list, the exchange still stands and only the animation is left out.
  const auto found = std::find(values.begin(), values.end(), item->livesValue);
  if (found != values.end()) {
    PlayLifeAnimation(static_cast<std::size_t>(found - values.begin()), before, service.GetLife());
  }
}

// The cast to float keeps the fraction: half of kMaxLife gives 0.5. Counts above kMaxLife stay at
// a full bar, and negative ones at an empty bar.
float LivesPopUpController::BarValue(std::int32_t lives) {
  return std::clamp(static_cast<float>(lives) / static_cast<float>(LivesManager::kMaxLife), 0.0f,
                    1.0f);
}

// Runs two tweens of the same length side by side: the "+n" label flies from the offer to the bar
// while the bar fills from the old count to the new one.
void LivesPopUpController::PlayLifeAnimation(std::size_t offer, std::int32_t before,
                                             std::int32_t after) {
  lastLifeAnimation = "life" + std::to_string(offer + 1);
  host::Log::Info("Lives pop-up plays " + lastLifeAnimation);
  host::GameObject& gained = gainedLabel->gameObject();
  host::GameObject& bar = lifeBar->gameObject();
  // A second purchase during an animation must end the first one's tweens, or both would write to
  // the same label and bar.
  host::Tweens().KillLinked(&gained);
  host::Tweens().KillLinked(&bar);
  // From the offer that was bought (the first or the second one's place) up to the bar.
  const host::Vec3 from = offer < items.size() && items[offer] != nullptr
                              ? items[offer]->gameObject().localPosition
                              : host::Vec3{0, -30, 0};
  // Offers, bar and gained label are all children of the card's body, so their local positions can
  // be mixed directly.
  const host::Vec3 to = bar.localPosition;
  // Shows the real change of the count, not the offer's value: from 2 to 5 reads "+3".
  gainedLabel->SetText("+" + std::to_string(after - before));
  // The previous run faded the label out, so it must be made opaque again.
  gainedLabel->color.a = 1.0f;
  gained.localPosition = from;
  // From here on the active label also marks the animation as running, and OnLivesChanged leaves
  // the bar to the tween.
  gained.SetActive(true);
  host::Label* label = gainedLabel;
  host::Tweens()
      .FloatFromTo(
          0.0f, 1.0f, kLifeBarSeconds,
          [label, from, to](float t) {
            host::GameObject& object = label->gameObject();
            object.localPosition = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, 0};
            // Opaque until t reaches 0.7, then fading evenly: 0.5 at t = 0.85 and 0 at the end.
            label->color.a = t < 0.7f ? 1.0f : (1.0f - t) / 0.3f;
          })
      .SetEase(host::Ease::OutQuad)
      .SetLink(&gained)
      .OnComplete([label] { label->gameObject().SetActive(false); });
  host::ProgressBar* fill = lifeBar;
  // Puts the bar back to the old count, since a LifeChanged message during the exchange may
  // already have moved it to the new one.
  lifeBar->SetValue(BarValue(before));
  host::Tweens()
      .FloatFromTo(BarValue(before), BarValue(after), kLifeBarSeconds,
                   [fill](float v) { fill->SetValue(v); })
      .SetEase(host::Ease::OutQuad)
      .SetLink(&bar);
}

void LivesPopUpController::GetFreeLife() {
  // When the video call returns true, nothing more happens here: this method itself adds no lives.
  if (SceneManager::Instance()->providers.ads().ShowRewardVideo(kRewardLives)) return;
  // No reward videos in this build: say so instead of doing nothing.
  SceneManager::Instance()->OpenPopup(Scenes::MessageBoxPopup,
                                      MessageBoxDataModel(kNoVideoMessage, "OK", [] {}, "", {}));
}

void LivesPopUpController::OnLivesChanged(const Message& /*message*/) {
  const std::int32_t lives = PlayerDataService::Instance().GetLife();
  livesLabel->SetText(std::to_string(lives));
  // An exchange's animation brings the bar there itself.
  if (!gainedLabel->gameObject().activeSelf()) lifeBar->SetValue(BarValue(lives));
}

// Time left shows the count-down text; no time left shows the full text at kMaxLife or above, and
// an empty line below it.
void LivesPopUpController::ShowCountDown(std::int32_t seconds) {
  if (seconds > 0) {
    std::string next = host::Localization::Instance().Get("lives_next");
    // The 6 is the length of "{time}". A translation without that placeholder is shown unchanged.
    if (const auto at = next.find("{time}"); at != std::string::npos) {
      next.replace(at, 6, LivesManager::CountDownText(seconds));
    }
    countDownLabel->SetText(next);
  } else if (PlayerDataService::Instance().GetLife() >= LivesManager::kMaxLife) {
    countDownLabel->SetKey("lives_full");
  } else {
    countDownLabel->SetText("");
  }
}

void LivesPopUpController::CloseThisPopUp() {
  SceneManager::Instance()->CloseScene();
}
