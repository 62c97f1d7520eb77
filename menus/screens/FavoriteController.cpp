// Heart flight and new-song badges.
#include "menus/screens/FavoriteController.hpp"

#include <string>

#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "menus/screens/SongItemView.hpp"
#include "menus/screens/Types.hpp"
#include "player/PlayerDataService.hpp"
#include "startup/ConfigManager.hpp"

// Slot i holds category i + 1, so a new song of category 3 raises counts[2]. Without a catalogue
// the result is three zeros.
std::array<int, 3> FavoriteController::CountNewSongs() {
  std::array<int, 3> counts{};
  const auto catalogue = ConfigManager::Instance().configSongData;
  if (!catalogue) return counts;
  PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  for (const auto& song : catalogue->GetAllSong()) {
    // Keeps the index below within 0 to 2; songs of other categories are not counted.
    if (song->Category < 1 || song->Category > 3) continue;
    if (SongItemView::StateFor(*song, player) == SongRowState::New) {
      ++counts[static_cast<std::size_t>(song->Category - 1)];
    }
  }
  return counts;
}

void FavoriteController::UpdateNotifications() {
  const auto counts = CountNewSongs();
  // Badges and counts share the index, and a badge that was not set is passed over.
  for (std::size_t i = 0; i < lblNotifications.size(); ++i) {
    host::Label* badge = lblNotifications[i];
    if (badge == nullptr) continue;
    // The badge is the label's parent (its round background) when it has one.
    host::GameObject* shown = badge->gameObject().parent() != nullptr ? badge->gameObject().parent()
                                                                      : &badge->gameObject();
    // A zero hides the badge and leaves its old text, which is written again before the number
    // next shows.
    shown->SetActive(counts[i] > 0);
    if (counts[i] > 0) badge->SetText(std::to_string(counts[i]));
  }
}

void FavoriteController::FlyHeart(host::Vec3 fromWorld) {
  if (heartSprite == nullptr || posFinish == nullptr) return;
  host::GameObject* heart = &heartSprite->gameObject();
  // One heart sprite serves all flights, so an earlier flight must end before the heart is put at
  // its new start.
  host::Tweens().KillLinked(heart);
  heart->SetActive(true);
  heart->SetPosition(fromWorld);
  host::GameObject* icon = posFinish;
  // The target position is read once at launch. On arrival the heart hides, and the icon grows to
  // 1.3 and then shrinks back to 1.
  host::Tweens()
      .Move(heart, icon->position(), menus::kHeartFlightSeconds)
      .SetEase(host::Ease::InQuad)
      .SetLink(heart)
      .OnComplete([this, heart, icon] {
        heart->SetActive(false);
        ++arrivals;
        // Hearts may land close together; ending the running pulse keeps two tweens from scaling
        // the icon at once.
        host::Tweens().KillLinked(icon);
        host::Tweens()
            .Scale(icon, {1.3f, 1.3f, 1.0f}, menus::kHeartPulseSeconds)
            .SetLink(icon)
            .OnComplete([icon] {
              host::Tweens().Scale(icon, {1, 1, 1}, menus::kHeartPulseSeconds).SetLink(icon);
            });
      });
}
