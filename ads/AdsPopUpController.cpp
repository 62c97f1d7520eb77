// The fail-safe ad pop-up: message, fetched picture, its link and the close button.
#include "ads/AdsPopUpController.hpp"

#include <algorithm>

#include "analytics/AnalyticsHelper.hpp"
#include "host/ads/AdLayout.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"
#include "host/net/HttpClient.hpp"
#include "host/net/WebRequest.hpp"
#include "host/render/ImageLibrary.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"
#include "menus/SceneManager.hpp"
#include "menus/Scenes.hpp"

// Shows a message and a web picture that can be clicked. Register gives Build to the scene stack,
// Build makes the widgets empty, and OnSet later fills them and starts FetchImage. The picture's
// click handler reads its link from the model that OnSet stored.
host::SceneController* AdsPopUpController::Build(host::GameObject& root) {
  using host::AdLayout;
  auto* c = root.AddComponent<AdsPopUpController>();
  const host::UiKit::PopupCard frame = host::UiKit::Card(root, {480, 700});
  host::GameObject* p = frame.body;
  c->messageLabel =
      AdLayout::Text(p, "Message", "", {0, 260}, 28, {420, 110}, host::UiKit::kCardInk);
  c->image = AdLayout::Face(p, "Image", {0, -40}, {420, 420}, {0.85f, 0.87f, 0.93f, 1}, 0);
  c->imageButton = AdLayout::ButtonOn(c->image);
  c->imageButton->onClick.Add([c] { c->OnImageClicked(); });
  c->closeButton = frame.close;
  c->closeButton->onClick.Add([c] { c->OnCloseClicked(); });
  return c;
}

void AdsPopUpController::Register() {
  host::SceneStack::Instance().Register(GetName(Scenes::AdsPopup), host::SceneKind::Popup,
                                        AdsPopUpController::Build);
}

void AdsPopUpController::OnSet(const std::any& data) {
  // The pointer form of any_cast yields null for empty data or another type instead of throwing;
  // the pop-up then keeps its contents and no opening is logged.
  const auto* given = std::any_cast<AdsPopUpModel>(&data);
  if (given == nullptr) return;
  model = *given;
  AnalyticsHelper::Instance()->LogOpenScene("Fail-safe ads");
  messageLabel->SetText(model.message);
  if (!model.imageUrl.empty()) StartCoroutine(FetchImage(model.imageUrl));
}

// The address is taken by value because the coroutine outlives the call: a reference into model
// would change or dangle if model were replaced during the wait.
host::Routine AdsPopUpController::FetchImage(std::string url) {
  host::net::RequestOptions options;
  options.maxBytes = kMaxPictureBytes;
  auto request = host::net::HttpClient::Get(url, options);
  while (!request->isDone()) co_await host::WaitForSeconds{0.1f};
  if (!request->error().empty()) {
    host::Log::Warning("Fail-safe ad picture not loaded: " + request->error());
    co_return;
  }
  // The counter gives each picture this controller loads a name of its own: "fail-safe-ad-1", then
  // "fail-safe-ad-2".
  host::Image* picture = host::ImageLibrary::Instance().LoadFromMemory(
      "fail-safe-ad-" + std::to_string(++fetched_), request->bytes());
  if (picture == nullptr) co_return;
  image->style.image = picture;
  image->style.kind = host::ShapeKind::Image;
  image->color = host::Color::White();
  // At least 1, so the divisions below never divide by zero.
  const float w = static_cast<float>(std::max(1, picture->width()));
  const float h = static_cast<float>(std::max(1, picture->height()));
  // The smaller ratio fits the whole picture into the 420 square with its proportions kept:
  // 840x420 gives min(0.5, 1) and becomes 420x210, and 100x200 is enlarged by 2.1 to 210x420.
  const float scale = std::min(420.0f / w, 420.0f / h);
  image->size = {w * scale, h * scale};
}

void AdsPopUpController::OnImageClicked() {
  AnalyticsHelper::Instance()->LogClickItem("click-fail-safe-ads");
  // The click is logged above even when the ad has no link to open.
  if (model.linkUrl.empty()) return;
  host::Platform::OpenURL(model.linkUrl);
}

void AdsPopUpController::OnCloseClicked() {
  AnalyticsHelper::Instance()->LogClickItem("close-fail-safe-ads");
  SceneManager::Instance()->CloseScene();
}
