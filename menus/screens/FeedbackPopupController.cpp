// The feedback form: filling, the length rule, sending and the closing steps.
#include "menus/screens/FeedbackPopupController.hpp"

#include "host/core/Engine.hpp"
#include "host/core/GameObject.hpp"
#include "host/core/Log.hpp"
#include "host/core/Platform.hpp"
#include "host/scene/SceneStack.hpp"
#include "host/ui/Button.hpp"
#include "host/ui/KeyboardNavigator.hpp"
#include "host/ui/Label.hpp"
#include "host/ui/TextInput.hpp"
#include "host/ui/UISprite.hpp"
#include "host/ui/UiKit.hpp"
#include "menus/SceneManager.hpp"
#include "player/PlayerDataService.hpp"

namespace {
using host::ui::Create;
}

// The title, subtitle and button caption start empty because OnSet fills them from the form's
// model at each opening.
host::SceneController* FeedbackPopupController::Build(host::GameObject& root) {
  auto* c = root.AddComponent<FeedbackPopupController>();
  const host::UiKit::PopupCard frame =
      host::UiKit::Card(root, {480, 640}, host::UiKit::kCard, 26, true, {0, 40});
  host::GameObject* p = frame.body;
  c->title = host::UiKit::Text(p, "Title", "", {0, 270}, 34, {420, 48});
  c->subTitle = host::UiKit::Text(p, "SubTitle", "", {0, 220}, 21, {420, 56}, host::UiKit::kDim);
  c->subTitle->wrap = true;
  c->txtMessage = Create<host::TextInput>(p, "Message");
  c->txtMessage->size = {420, 220};
  c->txtMessage->multiLine = true;
  c->txtMessage->maxLength = menus::kMaxFeedbackLength;
  c->txtMessage->gameObject().localPosition = {0, 60, 0};
  c->txtEmail = Create<host::TextInput>(p, "Email");
  c->txtEmail->size = {420, 56};
  c->txtEmail->maxLength = 120;
  c->txtEmail->gameObject().localPosition = {0, -100, 0};
  c->notice = host::UiKit::Text(p, "Notice", "", {0, -166}, 17, {440, 66}, host::UiKit::kGold);
  c->notice->wrap = true;
  c->btnSubmit = host::UiKit::Pill(p, "Submit", "", {0, -240}, {300, 66}, host::UiKit::kGreen,
                                   false, &c->lbSubmitButton);
  c->btnSubmit->onClick.Add([c] { c->OnSubmitButtonClicked(); });
  c->closeButton = frame.close;
  c->closeButton->onClick.Add([c] { c->OnCloseButtonClicked(); });
  c->keys = root.AddComponent<host::KeyboardNavigator>();
  c->keys->hasKeys = [c] { return host::SceneStack::Instance().Top() == c; };
  // The list order puts the message first, then the e-mail, the send button and the close button.
  c->keys->items = {&c->txtMessage->gameObject(), &c->txtEmail->gameObject(),
                    &c->btnSubmit->gameObject(), &c->closeButton->gameObject()};
  return c;
}

std::size_t FeedbackPopupController::CharacterCount(const std::string& text) {
  std::size_t n = 0;
  // In UTF-8 the bytes after the first of a character have the form 10xxxxxx and are skipped. "é"
  // is the two bytes C3 A9 and counts as 1.
  for (const char ch : text) n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// The map is complete even without player data; userID is then an empty string.
std::map<std::string, std::string> FeedbackPopupController::Fields(const std::string& message,
                                                                   const std::string& email) {
  PlayerDataModel* player = PlayerDataService::Instance().GetPlayerData();
  return {{"message", message},
          {"email", email},
          {"deviceID", host::Platform::DeviceUniqueId()},
          {"deviceModel", host::Platform::DeviceModel()},
          {"deviceName", host::Platform::DeviceName()},
          {"userID", player != nullptr ? player->device_id : std::string()}};
}

// Resets the form for a new opening. Data of another type leaves everything as it was.
void FeedbackPopupController::OnSet(const std::any& data) {
  const auto* form = std::any_cast<FeedbackDataModel>(&data);
  if (form == nullptr) return;
  // A new number makes answers to earlier sends stale, so a late one cannot close or change this
  // opening.
  ++opening_;
  model = *form;
  // A closing routine still waiting from the last opening would otherwise close the form just
  // reopened.
  if (closingRuns_) StopCoroutine(closing_);
  closingRuns_ = false;
  sending_ = false;
  // The scene stack keeps the pop-up between openings: the button comes back on each time.
  btnSubmit->gameObject().SetActive(true);
  btnSubmit->interactable = true;
  lbSubmitButton->gameObject().SetActive(true);
  title->SetText(model->title);
  subTitle->SetText(model->subtitle);
  lbSubmitButton->SetText(model->buttonLabel);
  txtMessage->SetPlaceholderKey("60");
  txtEmail->SetPlaceholderKey("61");
  // A text that was not sent stays for the same form; anything else starts empty.
  if (!unsentType_ || *unsentType_ != model->type) txtMessage->SetValue("");
  Show(unsentType_ && *unsentType_ == model->type ? Notice::NotSent : Notice::None);
}

void FeedbackPopupController::Show(Notice which) {
  shown = which;
  switch (which) {
    case Notice::None:
      notice->SetText("");
      break;
    case Notice::TooShort:
      notice->SetKey("menu_feedback_short");
      break;
    case Notice::NotSent:
      notice->SetKey("menu_feedback_offline");
      break;
  }
}

// True means the text passed the length rule, not that it was stored; the outcome arrives later
// through OnSaved.
bool FeedbackPopupController::SubmitMessage() {
  const std::string message = txtMessage->value();
  // The minimum is measured in characters, so accented or Japanese text is not helped over it by
  // its extra bytes.
  if (CharacterCount(message) < menus::kMinFeedbackLength) {
    // Not sent, and the player is told so rather than thanked for a text nobody gets.
    Show(Notice::TooShort);
    return false;
  }
  SceneManager* manager = SceneManager::Instance();
  // Without a model there is no type to save under, so this takes the same path as a refused send.
  if (!model) {
    OnSaved(false, "no backend");
    return true;
  }
  // Set before SaveObject is called: if the answer came during that call, OnSaved would clear the
  // flag and a later assignment would leave the form stuck as sending.
  sending_ = true;
  btnSubmit->interactable = false;
  lbSubmitButton->SetKey("148");
  // The callback keeps this copy and compares it with the current number when the answer comes.
  const int opening = opening_;
  manager->providers.gameServer().SaveObject(
      model->type, Fields(message, txtEmail->value()),
      [this, opening](bool stored, const std::string& reason) {
        if (opening == opening_) OnSaved(stored, reason);
      });
  return true;
}

// A stored text starts the closing steps. Otherwise the text stays, and the button and its caption
// come back for another try.
void FeedbackPopupController::OnSaved(bool stored, const std::string& reason) {
  sending_ = false;
  if (stored) {
    unsentType_.reset();
    Show(Notice::None);
    closingRuns_ = true;
    closing_ = StartCoroutine(ClosingRoutine());
    return;
  }
  lastReason = reason;
  // OnSet compares this type with the next form's to decide whether the text may stay.
  if (model) unsentType_ = model->type;
  host::Log::Warning("The " + (model ? model->type : std::string("feedback")) +
                     " text was not sent (" + reason + "); it stays in the form");
  btnSubmit->interactable = true;
  if (model) lbSubmitButton->SetText(model->buttonLabel);
  Show(Notice::NotSent);
}

void FeedbackPopupController::OnSubmitButtonClicked() {
  // Ignores further presses while an answer is awaited or the form is closing, so one text is not
  // sent twice.
  if (sending_ || closingRuns_) return;
  SubmitMessage();
}

// Shows the busy caption, then the done caption, then closes. With the default waits that is 1 +
// 0.25 = 1.25 seconds of real time, whatever the game's time scale.
host::Routine FeedbackPopupController::ClosingRoutine() {
  btnSubmit->interactable = false;
  lbSubmitButton->SetKey("148");
  co_await host::WaitForSecondsRealtime{waitBeforeDone};
  lbSubmitButton->SetKey("149");
  co_await host::WaitForSecondsRealtime{waitBeforeClose};
  // Cleared before the scene closes, so the close does not find this routine marked as running.
  closingRuns_ = false;
  txtMessage->SetValue("");
  SceneManager::Instance()->CloseScene();
}

void FeedbackPopupController::OnCloseButtonClicked() {
  // Closing by hand during the final steps must stop the routine, or its own CloseScene would come
  // later and could close another scene.
  if (closingRuns_) StopCoroutine(closing_);
  closingRuns_ = false;
  SceneManager::Instance()->CloseScene();
}

void FeedbackPopupController::OnKeyBack() {
  // While a field is being typed in, the first press only takes the focus away; the next one
  // closes the form.
  if (txtMessage->focused() || txtEmail->focused()) {
    txtMessage->Blur();
    txtEmail->Blur();
    return;
  }
  OnCloseButtonClicked();
}
