// Message box pop-ups: widgets and behaviour.
#include "menus/MessageBoxController.hpp"

#include <memory>

#include "host/core/GameObject.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Grid.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISprite.hpp"
#include "menus/SceneManager.hpp"

namespace {

using host::ui::Create;

host::UISprite* Card(host::GameObject& root, host::Vec2 size) {
  auto* card = Create<host::UISprite>(&root, "Card");
  card->size = size;
  card->SetRounded({0.97f, 0.97f, 1.0f, 1.0f}, 24.0f);
  return card;
}

host::Button* PillButton(host::GameObject* parent, const char* name, host::Color colour,
                         host::Label** label) {
  auto* face = Create<host::UISprite>(parent, name);
  face->size = {180, 64};
  face->SetRounded(colour, 32.0f);
  auto* button = face->gameObject().AddComponent<host::Button>();
  *label = Create<host::Label>(&face->gameObject(), "Label");
  (*label)->size = {170, 60};
  (*label)->fontSize = 26;
  (*label)->wrap = false;
  return button;
}

}  // namespace

const MessageBoxDataModel* AsMessageBoxData(const std::any& data) {
  if (const auto* model = std::any_cast<MessageBoxDataModel>(&data)) return model;
  if (const auto* shared = std::any_cast<std::shared_ptr<MessageBoxDataModel>>(&data)) {
    return shared->get();
  }
  return nullptr;
}

host::SceneController* MessageBoxController::Build(host::GameObject& root) {
  auto* card = Card(root, {460, 320});
  auto* c = root.AddComponent<MessageBoxController>();
  c->messageLabel = Create<host::Label>(&card->gameObject(), "Message");
  c->messageLabel->size = {400, 180};
  c->messageLabel->gameObject().localPosition = {0, 50, 0};
  c->messageLabel->color = {0.15f, 0.15f, 0.2f, 1.0f};
  c->messageLabel->fontSize = 28;
  auto* row = root.world().CreateObject("Buttons", &card->gameObject());
  row->layer = card->gameObject().layer;
  row->localPosition = {0, -100, 0};
  c->buttonRow = row->AddComponent<host::Grid>();
  c->buttonRow->cellWidth = 200;
  c->yesButton = PillButton(row, "Yes", {0.2f, 0.62f, 0.95f, 1.0f}, &c->yesLabel);
  c->noButton = PillButton(row, "No", {0.55f, 0.57f, 0.62f, 1.0f}, &c->noLabel);
  c->yesButton->onClick.Add([c] { c->OnYesButtonClicked(); });
  c->noButton->onClick.Add([c] { c->OnNoButtonClicked(); });
  return c;
}

void MessageBoxController::OnSet(const std::any& value) {
  const MessageBoxDataModel* model = AsMessageBoxData(value);
  if (model == nullptr) {
    data.reset();
    return;
  }
  data = *model;
  if (!data->message.empty()) messageLabel->SetText(data->message);
  // Buttons without a text leave the row, so one button sits centred and two side by side.
  yesButton->gameObject().SetActive(!data->messageYes.empty());
  if (!data->messageYes.empty()) yesLabel->SetText(data->messageYes);
  noButton->gameObject().SetActive(!data->messageNo.empty());
  if (!data->messageNo.empty()) noLabel->SetText(data->messageNo);
  buttonRow->Reposition();
}

void MessageBoxController::OnKeyBack() {
  if (noButton != nullptr && noButton->gameObject().activeSelf()) {
    OnNoButtonClicked();
  } else if (yesButton != nullptr && yesButton->gameObject().activeSelf()) {
    OnYesButtonClicked();
  }
}

void MessageBoxController::OnYesButtonClicked() {
  if (data && data->OnYesButtonClicked) data->OnYesButtonClicked();
  SceneManager::Instance()->CloseScene();
}

void MessageBoxController::OnNoButtonClicked() {
  if (data && data->OnNoButtonClicked) data->OnNoButtonClicked();
  SceneManager::Instance()->CloseScene();
}

host::SceneController* MessageInviteFriends::Build(host::GameObject& root) {
  auto* card = Card(root, {460, 280});
  auto* c = root.AddComponent<MessageInviteFriends>();
  c->titleLabel = Create<host::Label>(&card->gameObject(), "Title");
  c->titleLabel->size = {400, 160};
  c->titleLabel->gameObject().localPosition = {0, 40, 0};
  c->titleLabel->color = {0.15f, 0.15f, 0.2f, 1.0f};
  auto* button =
      PillButton(&card->gameObject(), "Confirm", {0.2f, 0.62f, 0.95f, 1.0f}, &c->buttonLabel);
  button->gameObject().localPosition = {0, -85, 0};
  c->buttonLabel->SetText(host::Localization::Instance().Get("menu_ok"));
  button->onClick.Add([c] { c->Close(); });
  return c;
}

void MessageInviteFriends::OnSet(const std::any& value) {
  const MessageBoxDataModel* model = AsMessageBoxData(value);
  if (model == nullptr) {
    data.reset();
    return;
  }
  data = *model;
  titleLabel->SetText(data->message);
  buttonLabel->SetText(data->messageYes.empty() ? host::Localization::Instance().Get("menu_ok")
                                                : data->messageYes);
}

void MessageInviteFriends::Close() {
  if (data && data->OnYesButtonClicked) data->OnYesButtonClicked();
}
