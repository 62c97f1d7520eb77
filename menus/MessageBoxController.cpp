// Message box pop-ups: widgets and behaviour.
#include "menus/MessageBoxController.hpp"

#include <memory>

#include "host/core/GameObject.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/Grid.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/Localization.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"
#include "menus/SceneManager.hpp"

namespace {

using host::ui::Create;

// A message box is answered by its buttons (Escape presses No): its card has no close button.
host::UISprite* Card(host::GameObject& root, host::Vec2 size) {
  return host::UiKit::Card(root, size, host::UiKit::kCardFace, 24.0f, false).card;
}

host::Button* PillButton(host::GameObject* parent, const char* name, host::Color colour,
                         host::Label** label) {
  return host::UiKit::Pill(parent, name, "", {0, 0}, {180, 64}, colour, false, label, 26.0f);
}

host::Label* Sentence(host::GameObject* parent, const char* name, host::Vec2 pos, host::Vec2 box) {
  host::Label* l = host::UiKit::Text(parent, name, "", pos, 28, box, host::UiKit::kCardInk);
  l->wrap = true;
  return l;
}

}  // namespace

// The pointer form of any_cast gives null on a type mismatch instead of throwing, so an empty any
// or one holding another type ends in null, as does a null shared pointer. The result points into
// the caller's data and is valid only while that lives, so both OnSet methods keep a copy.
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
  c->messageLabel = Sentence(&card->gameObject(), "Message", {0, 50}, {400, 180});
  auto* row = root.world().CreateObject("Buttons", &card->gameObject());
  row->layer = card->gameObject().layer;
  row->localPosition = {0, -100, 0};
  c->buttonRow = row->AddComponent<host::Grid>();
  // Cells are 20 wider than the 180-wide pills, which leaves a gap of 20 between two buttons side
  // by side.
  c->buttonRow->cellWidth = 200;
  c->yesButton = PillButton(row, "Yes", host::UiKit::kAccent, &c->yesLabel);
  c->noButton = PillButton(row, "No", host::UiKit::kCloseFace, &c->noLabel);
  c->yesButton->onClick.Add([c] { c->OnYesButtonClicked(); });
  c->noButton->onClick.Add([c] { c->OnNoButtonClicked(); });
  return c;
}

// Without a usable model the widgets keep what they showed and data is emptied, so an answer then
// runs no action but still closes the box.
void MessageBoxController::OnSet(const std::any& value) {
  const MessageBoxDataModel* model = AsMessageBoxData(value);
  if (model == nullptr) {
    data.reset();
    return;
  }
  data = *model;
  // An empty message leaves the label's earlier text in place.
  if (!data->message.empty()) messageLabel->SetText(data->message);
  // Buttons without a text leave the row, so one button sits centred and two side by side.
  yesButton->gameObject().SetActive(!data->messageYes.empty());
  if (!data->messageYes.empty()) yesLabel->SetText(data->messageYes);
  noButton->gameObject().SetActive(!data->messageNo.empty());
  if (!data->messageNo.empty()) noLabel->SetText(data->messageNo);
  // Must come after both SetActive calls, since the layout depends on which buttons are active.
  buttonRow->Reposition();
}

// The choice follows the buttons' active state, which OnSet derives from the two texts: a box with
// only messageYes set goes to OnYesButtonClicked. The null tests cover a controller whose widgets
// Build has not assigned.
void MessageBoxController::OnKeyBack() {
  if (noButton != nullptr && noButton->gameObject().activeSelf()) {
    OnNoButtonClicked();
  } else if (yesButton != nullptr && yesButton->gameObject().activeSelf()) {
    OnYesButtonClicked();
  }
}

// The action runs first, while the box is still on the stack; a box without data or without an
// action just closes.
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
  c->titleLabel = Sentence(&card->gameObject(), "Title", {0, 40}, {400, 160});
  auto* button = PillButton(&card->gameObject(), "Confirm", host::UiKit::kAccent, &c->buttonLabel);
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
  // The confirm button is the only control here, so it is not left blank: an empty messageYes
  // falls back to the localized text.
  buttonLabel->SetText(data->messageYes.empty() ? host::Localization::Instance().Get("menu_ok")
                                                : data->messageYes);
}

// Does not call CloseScene, unlike the two answers of the message box. Without data or an action
// the tap has no effect.
void MessageInviteFriends::Close() {
  if (data && data->OnYesButtonClicked) data->OnYesButtonClicked();
}
