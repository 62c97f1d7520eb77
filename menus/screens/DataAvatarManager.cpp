// Avatar widget.
#include "menus/screens/DataAvatarManager.hpp"

#include "host/core/GameObject.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"
#include "menus/SceneManager.hpp"

DataAvatarManager* DataAvatarManager::Build(host::GameObject* parent, host::Vec2 pos) {
  auto* frame = host::UiKit::Rounded(parent, "Avatar", pos, {60, 60}, host::UiKit::kCard, 30);
  auto* c = frame->gameObject().AddComponent<DataAvatarManager>();
  // The silhouette stands in while there is no picture.
  host::UiKit::Text(&frame->gameObject(), "Silhouette", "\xE2\x98\xBA", {0, 0}, 36, {56, 56},
                    host::UiKit::kDim);
  c->picture = &host::UiKit::Rounded(&frame->gameObject(), "Picture", {0, 0}, {56, 56},
                                     host::UiKit::kDim, 28)
                    ->gameObject();
  c->loading = &host::UiKit::Text(&frame->gameObject(), "Loading", "...", {0, 0}, 20, {56, 56})
                    ->gameObject();
  auto* badge = host::UiKit::Rounded(&frame->gameObject(), "Rank", {22, -22}, {30, 22},
                                     host::UiKit::kGold, 11);
  c->rankBadge = &badge->gameObject();
  c->rankLabel =
      host::UiKit::Text(c->rankBadge, "Value", "", {0, 0}, 14, {30, 22}, {0.1f, 0.1f, 0.1f, 1});
  c->button = frame->gameObject().AddComponent<host::Button>();
  c->button->onClick.Add([c] { c->OnClick(); });
  return c;
}

void DataAvatarManager::OnEnable() {
  // Without a bus nothing is subscribed and listening_ stays false, so the next enabling tries
  // again.
  if (!listening_ && MessageBus::HasInstance()) {
    MessageBus::Instance()->Subscribe(MessageBusType::FinishGetInfoFacebook, info_);
    listening_ = true;
  }
  Refresh();
}

void DataAvatarManager::OnDisable() {
  if (listening_ && MessageBus::HasInstance()) {
    MessageBus::Instance()->Unsubscribe(MessageBusType::FinishGetInfoFacebook, info_);
  }
  listening_ = false;
}

void DataAvatarManager::Refresh() {
  if (picture == nullptr) return;  // still being built
  picture->SetActive(false);
  loading->SetActive(false);
  // The friends ranking needs the social network, which reports no friends in this game: with
  // an empty friends list the badge is hidden.
  rankBadge->SetActive(false);
  // Without the badge a tap leads nowhere, so the avatar takes none.
  if (button != nullptr) button->interactable = rankBadge->activeSelf();
}

void DataAvatarManager::OnClick() {
  if (rankBadge->activeSelf()) {
    SceneManager::Instance()->OpenScene(Scenes::LeaderBoardAvatar);
  }
}
