// The feedback and song-request form: a message and an e-mail address, sent to the backend
// as one saved object. A text the backend does not take stays in the form with the reason.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "host/core/Routine.hpp"
#include "host/scene/SceneController.hpp"
#include "menus/screens/Types.hpp"

namespace host {
class Button;
class GameObject;
class KeyboardNavigator;
class Label;
class TextInput;
}  // namespace host

class FeedbackPopupController : public host::SceneController {
 public:
  // What the form says while nothing is being sent.
  enum class Notice { None, TooShort, NotSent };

  host::Label* title = nullptr;
  host::Label* subTitle = nullptr;
  host::TextInput* txtMessage = nullptr;
  host::TextInput* txtEmail = nullptr;
  host::Button* btnSubmit = nullptr;
  host::Label* lbSubmitButton = nullptr;
  host::Label* notice = nullptr;
  host::Button* closeButton = nullptr;
  host::KeyboardNavigator* keys = nullptr;
  std::optional<FeedbackDataModel> model;
  float waitBeforeDone = 1.0f;
  float waitBeforeClose = 0.25f;
  Notice shown = Notice::None;
  // The reason the backend gave for the last text it did not take.
  std::string lastReason;

  // Characters (not bytes) of a text.
  static std::size_t CharacterCount(const std::string& text);
  // The fields of the saved object for this message and e-mail.
  static std::map<std::string, std::string> Fields(const std::string& message,
                                                   const std::string& email);

  void OnSet(const std::any& data) override;
  void OnSubmitButtonClicked();
  void OnCloseButtonClicked();
  // Sends the message; false when it is too short (nothing sent, the form says so).
  bool SubmitMessage();
  // Back ends the typing first, then closes the form.
  void OnKeyBack() override;

  static host::SceneController* Build(host::GameObject& root);

 private:
  void OnSaved(bool stored, const std::string& reason);
  void Show(Notice which);
  host::Routine ClosingRoutine();
  host::RoutineId closing_ = 0;
  bool closingRuns_ = false;
  bool sending_ = false;
  // Answers that arrive for an earlier opening of the form are ignored.
  int opening_ = 0;
  // The form whose text the backend did not take (kept for its next opening).
  std::optional<std::string> unsentType_;
};
