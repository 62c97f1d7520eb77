// The purchase question and the missing-diamonds notice.
#include "menus/screens/PurchasePrompt.hpp"

#include "analytics/AnalyticsHelper.hpp"
#include "host/core/Settings.hpp"
#include "host/ui/Localization.hpp"
#include "menus/MessageBoxDataModel.hpp"
#include "menus/SceneManager.hpp"
#include "player/PlayerDataService.hpp"
#include "startup/ConfigSongDataItem.hpp"

namespace PurchasePrompt {
namespace {

// The free-diamonds video's reward kind (as the home screen's button asks for it).

// Replaces "{n}" (and "{title}") in a text from the table.
std::string Fill(std::string text, std::string_view name, const std::string& value) {
  // For the name "n" the mark is "{n}". Only its first occurrence is replaced, and a text without
  // the mark comes back unchanged.
  const std::string mark = "{" + std::string(name) + "}";
  if (const auto at = text.find(mark); at != std::string::npos)
    text.replace(at, mark.size(), value);
  return text;
}

void Buy(const std::shared_ptr<const ConfigSongDataItem>& song,
         const std::function<void()>& bought) {
  PlayerDataService& service = PlayerDataService::Instance();
  // Ownership is checked again because the question may have stayed open since Offer looked. An
  // owned song or a failed purchase ends here, with no analytics entry and no callback.
  if (service.IsSongPurchased(*song) || !service.BuySong(*song)) return;
  AnalyticsHelper::Instance()->LogNormalSongPurchase(song->songName);
  if (bought) bought();
}

}  // namespace

Step StepFor(bool owned, int diamonds, int price, bool confirm) {
  if (owned) return Step::AlreadyOwned;
  // Having exactly the price is enough: 50 diamonds buy a song for 50, while 49 give
  // TooFewDiamonds.
  if (diamonds < price) return Step::TooFewDiamonds;
  // A free song is never asked about, even with confirmation on.
  return confirm && price > 0 ? Step::Ask : Step::BuyAtOnce;
}

std::string MissingText(int missing) {
  host::Localization& texts = host::Localization::Instance();
  // One missing diamond has its own wording; 5 missing fills "{n}" in the plural text.
  return Fill(texts.Get(missing == 1 ? "menu_missing_one" : "menu_missing_many"), "n",
              std::to_string(missing));
}

std::string AskText(const ConfigSongDataItem& song) {
  std::string text = host::Localization::Instance().Get("menu_buy_ask");
  text = Fill(std::move(text), "title", song.songName);
  return Fill(std::move(text), "n", std::to_string(song.priceRuby));
}

void Offer(const std::shared_ptr<const ConfigSongDataItem>& song, std::function<void()> bought) {
  if (!song) return;
  PlayerDataService& service = PlayerDataService::Instance();
  // Without a stored setting the default 1 turns the question on.
  const Step step = StepFor(service.IsSongPurchased(*song), service.GetRuby(), song->priceRuby,
                            host::Settings::GetInt(kConfirmKey, 1) != 0);
  host::Localization& texts = host::Localization::Instance();
  SceneManager* manager = SceneManager::Instance();
  switch (step) {
    case Step::AlreadyOwned:
      // Nothing is bought, yet the caller continues as after a purchase.
      if (bought) bought();
      return;
    case Step::BuyAtOnce:
      Buy(song, bought);
      return;
    case Step::TooFewDiamonds:
      manager->OpenPopup(
          Scenes::MessageBoxPopup,
          MessageBoxDataModel(
              MissingText(song->priceRuby - service.GetRuby()), texts.Get("menu_free_diamonds"),
              [manager] { manager->providers.ads().ShowRewardVideo(AdsProvider::kDiamonds); },
              texts.Get("menu_close"), [] {}));
      return;
    case Step::Ask:
      // The button's lambda holds its own copies of the shared pointer and the callback, so both
      // outlive Offer until the player answers.
      manager->OpenPopup(Scenes::MessageBoxPopup, MessageBoxDataModel(
                                                      AskText(*song), texts.Get("menu_buy"),
                                                      [song, bought] { Buy(song, bought); },
                                                      texts.Get("menu_cancel"), [] {}));
      return;
  }
}

}  // namespace PurchasePrompt
