// The share pop-up's layout, picture and buttons.
#include "social/ShareFacebookPopUp.hpp"

#include <algorithm>
#include <string>

#include "analytics/AnalyticsHelper.hpp"
#include "host/ads/AdLayout.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/render/ImageLibrary.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/TextInput.hpp"
#include "host/ui/UISprite.hpp"
#include "menus/SceneManager.hpp"
#include "menus/Scenes.hpp"
#include "social/ShareTexts.hpp"
#include "util/Message.hpp"
#include "util/MessageBus.hpp"

// Lets the player look at a result picture, add a comment, and send or cancel. Build creates the
// card with an empty picture area, and OnSet then clears the comment and fits the PNG it is given
// into the frame. Both buttons end the same way: they announce the choice on MessageBus and close
// the scene, so whoever listens does the actual sharing. The back key counts as cancel.
host::SceneController* ShareFacebookPopUp::Build(host::GameObject& root) {
  using host::AdLayout;
  using host::Color;
  auto* c = root.AddComponent<ShareFacebookPopUp>();
  auto* card = AdLayout::Face(&root, "Card", {0, 0}, {480, 900}, {0.97f, 0.97f, 1.0f, 1.0f}, 28);
  host::GameObject* p = &card->gameObject();
  const Color ink{0.15f, 0.15f, 0.2f, 1.0f};
  AdLayout::Text(p, "Title", "", {0, 410}, 34, {420, 46}, ink)->SetKey("share_title");
  // Twelve units larger than the picture area each way, which leaves a border of 6 on every side.
  auto* frame = AdLayout::Face(p, "Frame", {0, 90}, {kPictureWidth + 12, kPictureHeight + 12},
                               {0.80f, 0.82f, 0.90f, 1.0f}, 10);
  // A plain dark face until OnSet puts a picture on it; it stays that way when none is given.
  c->uiScreenShot = AdLayout::Face(&frame->gameObject(), "ScreenShot", {0, 0},
                                   {kPictureWidth, kPictureHeight}, {0.2f, 0.2f, 0.25f, 1}, 0);
  c->inputComment = host::ui::Create<host::TextInput>(p, "Comment");
  c->inputComment->size = {420, 80};
  c->inputComment->maxLength = 200;
  c->inputComment->multiLine = true;
  c->inputComment->fontSize = 24;
  c->inputComment->backgroundColor = {1, 1, 1, 1};
  c->inputComment->SetPlaceholder(host::Localization::Instance().Get("share_comment"));
  c->inputComment->gameObject().localPosition = {0, -250, 0};

  auto* cancel = AdLayout::Face(p, "Cancel", {-110, -370}, {190, 72}, {0.55f, 0.57f, 0.62f, 1}, 36);
  AdLayout::Text(&cancel->gameObject(), "Label", "", {0, 0}, 28, {170, 50}, Color::White())
      ->SetKey("share_cancel");
  c->cancelButton = AdLayout::ButtonOn(cancel);
  c->cancelButton->onClick.Add([c] { c->SendCancel(); });
  auto* send = AdLayout::Face(p, "Send", {110, -370}, {190, 72}, {0.30f, 0.45f, 0.95f, 1}, 36);
  AdLayout::Text(&send->gameObject(), "Label", "", {0, 0}, 28, {170, 50}, Color::White())
      ->SetKey("share_send");
  c->sendButton = AdLayout::ButtonOn(send);
  c->sendButton->onClick.Add([c] { c->SendUserMessageButtonClick(); });
  return c;
}

void ShareFacebookPopUp::Register() {
  // The layout's labels and placeholder look up share_ keys, so their texts are loaded before the
  // pop-up can be opened.
  ShareTexts::Install();
  host::SceneStack::Instance().Register(GetName(Scenes::ShareFacebookPopUp), host::SceneKind::Popup,
                                        ShareFacebookPopUp::Build);
}

void ShareFacebookPopUp::OnSet(const std::any& data) {
  inputComment->SetValue("");
  // The pointer form gives null for another type instead of throwing. The type must match exactly:
  // a string literal or a string_view inside the any is not a std::string.
  const auto* png = std::any_cast<std::string>(&data);
  if (png == nullptr || png->empty()) {
    host::Log::Warning("The share pop-up was opened without a picture");
    return;
  }
  // A new key each time: the picture of an earlier share may still be drawn this frame.
  host::Image* image = host::ImageLibrary::Instance().LoadFromMemory(
      "share-screenshot-" + std::to_string(++shown_), *png);
  // Bytes that give no image leave the picture area as it was; the pop-up stays usable.
  if (image == nullptr) return;
  uiScreenShot->style.image = image;
  // Build made this a plain coloured face, so the kind has to change along with the image.
  uiScreenShot->style.kind = host::ShapeKind::Image;
  uiScreenShot->color = host::Color::White();  // drawn as taken, not tinted
  // The whole picture, as large as the frame allows, its shape kept.
  const float w = static_cast<float>(std::max(1, image->width()));
  // At least 1, like the width, so the scale never divides by zero.
  const float h = static_cast<float>(std::max(1, image->height()));
  // The smaller ratio makes both sides fit. A 1080 x 1920 picture gets min(0.352, 0.292) and
  // becomes 315 x 560; a small one of 190 x 200 is enlarged by 2 to 380 x 400.
  const float scale = std::min(kPictureWidth / w, kPictureHeight / h);
  uiScreenShot->size = {w * scale, h * scale};
}

void ShareFacebookPopUp::SendUserMessageButtonClick() {
  // The comment is copied into the message before the scene closes, while the input box still
  // exists. An empty comment is sent as an empty string.
  MessageBus::Annouce(Message(MessageBusType::CompletedPostStatusShareFacebook,
                              std::string(inputComment->value())));
  AnalyticsHelper::Instance()->LogClickItem("Post screenshot");
  SceneManager::Instance()->CloseScene();
}

void ShareFacebookPopUp::SendCancel() {
  // Carries no text: whatever was typed is dropped.
  MessageBus::Annouce(Message(MessageBusType::CancelPostStatusShareFacebook));
  SceneManager::Instance()->CloseScene();
}
